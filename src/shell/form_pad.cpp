// The game pad reaches the game as the keys its buttons stand for.

#include "shell/form.h"
#include "ui/scenes.h"

namespace vv {

void TForm1::PostPadKeys() {
    // Posted, not called: they reach FormKeyUp between frames, as the keys do.
    for (int key : padKeys.Frame(platform.input->PadButtons(), Scene == SceneId::Game))
        platform.shell->PostKeyUp(key);
}

} // namespace vv
