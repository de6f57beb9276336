/*
 * Paints a soft oval of light once into an ARGB surface whose per-pixel alpha carries the falloff.
 * Glow::Draw reuses that surface until the size, colour or strength changes, so most draws are
 * plain blended blits.
 */
#include "sprites/glow.h"

#include <algorithm>

namespace vv {

namespace {

SurfacePtr PaintGlow(int width, int height, Rgb color, int alpha) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return s;
    const float rx = float(width) / 2, ry = float(height) / 2;
    const Uint32 rgb = Uint32(color.r) << 16 | Uint32(color.g) << 8 | color.b;
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
        // Pixel centres map to -1..1 across the oval; for a height of 4 (ry 2), row 0 gives dy =
        // (0.5 - 2) / 2 = -0.75, and clamping d2 at 1 leaves every pixel outside the oval fully
        // transparent.
        const float dy = (float(y) + 0.5f - ry) / ry;
        for (int x = 0; x < width; ++x) {
            const float dx = (float(x) + 0.5f - rx) / rx;
            const float d2 = std::min(1.0f, dx * dx + dy * dy);
            // (1 - d²)² falls off smoothly and reaches the rim flat.
            const Uint32 a = Uint32(float(alpha) * (1 - d2) * (1 - d2) + 0.5f);
            row[x] = a << 24 | rgb;
        }
    }
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
    return s;
}

} // namespace

void Glow::Draw(SDL_Surface* dest, const TRect& bounds, Rgb color, int alpha) {
    const int width = bounds.Width(), height = bounds.Height();
    // No light is larger than the screen it lights.
    if (!dest || alpha <= 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096) return;
    alpha = std::min(alpha, 255);
    // A failed paint leaves picture_ empty, so the next call paints again even with the same
    // arguments.
    if (!picture_ || width != width_ || height != height_ || !(color == color_) || alpha != alpha_) {
        picture_ = PaintGlow(width, height, color, alpha);
        width_ = width, height_ = height, color_ = color, alpha_ = alpha;
        if (!picture_) return;
    }
    SDL_Rect to{bounds.Left, bounds.Top, width, height};
    SDL_BlitSurface(picture_.get(), nullptr, dest, &to);
}

} // namespace vv
