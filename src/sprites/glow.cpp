#include "sprites/glow.h"

#include <algorithm>

namespace vv {

void DrawGlow(SDL_Surface* dest, const TRect& bounds, Rgb color, int alpha) {
    if (!dest || alpha <= 0 || bounds.Width() <= 0 || bounds.Height() <= 0) return;
    if (dest->format->BytesPerPixel != 4) return; // the back surface and every picture are 32-bit
    alpha = std::min(alpha, 255);
    SDL_Rect clip;
    SDL_GetClipRect(dest, &clip);
    const int left = std::max(bounds.Left, clip.x), right = std::min(bounds.Right, clip.x + clip.w);
    const int top = std::max(bounds.Top, clip.y), bottom = std::min(bounds.Bottom, clip.y + clip.h);
    if (left >= right || top >= bottom) return;
    if (SDL_MUSTLOCK(dest) && SDL_LockSurface(dest) != 0) return;

    const double cx = (bounds.Left + bounds.Right) / 2.0, cy = (bounds.Top + bounds.Bottom) / 2.0;
    const double rx = bounds.Width() / 2.0, ry = bounds.Height() / 2.0;
    for (int y = top; y < bottom; ++y) {
        auto* row = static_cast<uint8_t*>(dest->pixels) + std::ptrdiff_t(y) * dest->pitch;
        const double dy = (y + 0.5 - cy) / ry;
        for (int x = left; x < right; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double d2 = dx * dx + dy * dy;
            if (d2 >= 1) continue;
            // (1 - d²)² falls off smoothly and reaches the rim flat.
            const double fall = (1 - d2) * (1 - d2);
            const int a = int(alpha * fall + 0.5);
            if (a == 0) continue;
            auto* p = reinterpret_cast<Uint32*>(row) + x;
            Uint8 r, g, b;
            SDL_GetRGB(*p, dest->format, &r, &g, &b);
            auto mix = [a](Uint8 under, uint8_t over) {
                return Uint8((under * (255 - a) + over * a + 127) / 255);
            };
            *p = SDL_MapRGB(dest->format, mix(r, color.r), mix(g, color.g), mix(b, color.b));
        }
    }
    if (SDL_MUSTLOCK(dest)) SDL_UnlockSurface(dest);
}

} // namespace vv
