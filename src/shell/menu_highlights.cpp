// The sizes of the main menu's highlight pictures, which the pointer's hit
// boxes are measured from.

#include "shell/form.h"

namespace vv {

ItemSizes TForm1::MenuButtonSizes() const {
    ItemSizes sizes{};
    for (int i = 1; i <= 7; ++i)
        if (const TMenuB* b = menu.MenuButtons[std::size_t(i)].get())
            sizes[std::size_t(i)] = {b->Width, b->Height};
    return sizes;
}

} // namespace vv
