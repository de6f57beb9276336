// What the pointer and the pause ask of the local player fish, and the sizes
// of the menu highlights the pointer's boxes are measured from.

#include "shell/form.h"

namespace vv {

ItemSizes TForm1::MenuButtonSizes() const {
    ItemSizes sizes{};
    for (int i = 1; i <= 7; ++i)
        if (const TMenuB* b = menu.MenuButtons[std::size_t(i)].get())
            sizes[std::size_t(i)] = {b->Width, b->Height};
    return sizes;
}

// The fish's steering requests and its visibility belong to the sea world;
// until its player fish exists there is nothing to nudge or show.
void TForm1::NudgeLocalFish(int /*dx*/, int /*dy*/) {}
void TForm1::ShowLocalFish() {}

} // namespace vv
