#pragma once
// A soft oval of light blended onto a surface: strongest in the middle and
// fading to nothing at its rim, with no hard edge to read as part of a sprite.

#include <SDL.h>

#include "platform/platform.h"
#include "sprites/picture_list.h"
#include "sprites/rect.h"

namespace vv {

// The light is painted once into a picture with its own transparency and
// painted again only when its size, colour or strength changes; each draw
// is a blit (SDL blends a picture's own transparency fastest when it is not
// scaled by a strength as well).
class Glow {
  public:
    // Lights the oval that fills `bounds` with `color`, at `alpha` (0..255)
    // in the middle.
    void Draw(SDL_Surface* dest, const TRect& bounds, Rgb color, int alpha);

  private:
    SurfacePtr picture_;
    int width_ = 0, height_ = 0;
    Rgb color_{};
    int alpha_ = 0;
};

} // namespace vv
