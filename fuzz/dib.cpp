// Device-independent bitmaps, as stored in packages and as BMP files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sprites/dib.h"
#include "sprites/errors.h"

#ifndef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

// Each input is decoded both as a bare DIB and as a BMP file. Only EPackageError is caught, so any
// other exception ends the run. A decoded picture must hold exactly width times height pixels, or
// the run traps.
extern "C" int VV_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        const vv::Picture p = vv::DecodeDib(bytes);
        if (p.pixels.size() != size_t(p.width) * size_t(p.height)) __builtin_trap();
    } catch (const vv::EPackageError&) {
    }
    try {
        vv::DecodeBmpFile(bytes);
    } catch (const vv::EPackageError&) {
    }
    return 0;
}
