// JPEG pictures through libjpeg.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sprites/errors.h"
#include "sprites/image_files.h"

#ifndef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

// A picture of many megapixels runs the same code of ours as a small one but
// spends the run inside libjpeg filling it; the game's largest is 800 x 600.
constexpr int64_t kFuzzMostPixels = int64_t(1024) * 1024;

extern "C" int VV_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    try {
        const vv::Picture p = vv::DecodeJpeg(std::span<const uint8_t>(data, size), kFuzzMostPixels);
        if (p.pixels.size() != size_t(p.width) * size_t(p.height)) __builtin_trap();
    } catch (const vv::EPackageError&) {
    }
    return 0;
}
