// Whole packages through the picture and sound lists: the stream reader, the
// picture kinds, cutting into patterns and drawing.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "sprites/errors.h"
#include "sprites/picture_list.h"
#include "sprites/wave_list.h"

#ifndef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

// Each input is tried as a picture package and, on its own, as a sound package. An EPackageError
// ends only that half.
extern "C" int VV_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        vv::TPictureCollection pictures;
        pictures.LoadFromMemory(bytes);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888);
        for (int i = 0; i < pictures.Count(); ++i) {
            vv::TPictureCollectionItem& item = pictures[i];
            (void)item.PatternCount();
            // Pictures over 2^20 pixels are not built, because Build copies every pixel.
            if (int64_t(item.Picture().width) * item.Picture().height > 1 << 20) continue;
            item.Build();
            // Patterns -1 and PatternCount are one past each end. The positions and rectangles
            // also reach past the 64 by 64 target.
            for (int p : {-1, 0, item.PatternCount() - 1, item.PatternCount()}) {
                item.Draw(target, -3, 5, p);
                item.StretchDraw(target, {-10, -10, 70, 30}, p);
                item.DrawAlpha(target, {5, 5, 9, 100}, p, 100);
            }
        }
        SDL_FreeSurface(target);
    } catch (const vv::EPackageError&) {
    }
    try {
        vv::TWaveCollection waves;
        waves.LoadFromMemory(bytes);
    } catch (const vv::EPackageError&) {
    }
    return 0;
}
