#pragma once
// Full screen on an X server that no window manager runs on.

#include <SDL.h>

namespace vv {

// SDL asks for full screen through the window manager's state hints, and
// without one nobody acts on them: SDL then believes the window covers the
// screen while it keeps its old size and place, so the picture is laid out
// for a size that is never shown and the pointer lands beside the items.
// Where no window manager runs, this puts the window over `bounds` (the
// screen it is on) itself and returns true; elsewhere, and off X11, it does
// nothing and returns false.
bool CoverScreenWithoutWindowManager(SDL_Window* window, const SDL_Rect& bounds);

} // namespace vv
