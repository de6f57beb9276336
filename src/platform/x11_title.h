#pragma once
// The window title as X window managers and tools read it.

#include <SDL.h>

#include <string>

namespace vv {

// SDL writes the legacy WM_NAME property as the title's UTF-8 bytes under
// the Latin-1 type, which older window managers and tools show as mojibake.
// This rewrites it as compound text (UTF-8 typed as such where Xlib cannot
// convert), beside SDL's correct _NET_WM_NAME. Does nothing off X11.
void SetLegacyWindowTitle(SDL_Window* window, const std::string& utf8Title);

} // namespace vv
