// A picture package loaded and then drawn in every way the game draws: each
// pattern (the first and last few of a long strip) plain, stretched to odd
// sizes, blended, and off every edge, onto a back surface in the game's own
// format and onto one that needs converting. No draw may read or write
// outside its surfaces, whatever the package says.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sprites/errors.h"
#include "sprites/picture_list.h"
#include "sprites/rect.h"

#ifndef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

namespace vv::fuzz {

inline void DrawEveryWay(TPictureCollectionItem& item, SDL_Surface* target) {
    const int w = target->w, h = target->h;
    const int count = item.PatternCount();
    const int iw = std::min(item.Width(), 1 << 16), ih = std::min(item.Height(), 1 << 16);
    const TRect rects[] = {
        {0, 0, w, h},
        {-7, -3, 5, 9},
        {w - 4, h - 4, w + 60, h + 90},
        {3, 2, 4, 3},
        {-w, -h, 2 * w, 2 * h},
        {w / 2, h / 2, w / 2 + 1, h / 2 + 500},
        {5, 5, 5, 40},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {w + 1, 0, w + 9, 9},
        {0, -50, iw * 3 + 1, ih / 2 - 50},
    };
    for (int p = -1; p <= count; ++p) {
        if (p == 8 && count > 16) p = count - 8; // the first and the last few patterns
        for (const auto& [x, y] : {std::pair{0, 0},
                                   {1 - iw, 1 - ih},
                                   {w - 1, h - 1},
                                   {w / 3, -5},
                                   {INT32_MIN / 2, 4},
                                   {INT32_MAX - 8, INT32_MAX - 8}})
            item.Draw(target, x, y, p);
        for (const TRect& r : rects) {
            item.StretchDraw(target, r, p);
            for (int alpha : {1, 128, 1000})
                item.DrawAlpha(target, r, p, alpha);
        }
    }
}

inline void DrawOneInput(const uint8_t* data, std::size_t size) {
    // Pictures above this are loaded but not built: a build copies every
    // pixel, and the campaign would spend its time on memcpy. The targets are
    // small for the same reason: every edge and clip is there at any size.
    constexpr int64_t kLargestBuilt = int64_t(1) << 20;
    TPictureCollection pictures;
    try {
        pictures.LoadFromMemory(std::span<const uint8_t>(data, size));
    } catch (const EPackageError&) {
        return;
    }
    SDL_Surface* targets[] = {SDL_CreateRGBSurfaceWithFormat(0, 19, 13, 32, SDL_PIXELFORMAT_RGB888),
                              SDL_CreateRGBSurfaceWithFormat(0, 13, 19, 16, SDL_PIXELFORMAT_RGB565)};
    for (int i = 0; i < pictures.Count(); ++i) {
        TPictureCollectionItem& item = pictures[i];
        if (int64_t(item.Picture().width) * item.Picture().height > kLargestBuilt) continue;
        for (SDL_Surface* target : targets) {
            if (!target) continue;
            item.Transparent = !item.Transparent;
            item.Build(target->format->format);
            DrawEveryWay(item, target);
        }
    }
    for (SDL_Surface* target : targets)
        SDL_FreeSurface(target);
}

} // namespace vv::fuzz

extern "C" int VV_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    vv::fuzz::DrawOneInput(data, size);
    return 0;
}
