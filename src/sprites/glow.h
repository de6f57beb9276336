#pragma once
// A soft oval of light blended onto a surface: strongest in the middle and
// fading to nothing at its rim, with no hard edge to read as part of a sprite.

#include <SDL.h>

#include "platform/platform.h"
#include "sprites/rect.h"

namespace vv {

// Lights the oval that fills `bounds` with `color`, at `alpha` (0..255) in the
// middle. Drawn inside the surface's clip rectangle only.
void DrawGlow(SDL_Surface* dest, const TRect& bounds, Rgb color, int alpha);

} // namespace vv
