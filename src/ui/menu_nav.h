#pragma once
// Moving the selection with the keys: Up (and Left) and Down (and Right) on
// each kind of screen, with their wrap-arounds.

#include "ui/screen.h"

namespace vv {

struct NavStep {
    int selected = 0;
    bool beep = false; // the move counts as a selection change and sounds
};

NavStep NavigateUp(Screen screen, int selected);
NavStep NavigateDown(Screen screen, int selected);

} // namespace vv
