// RIFF WAVE images of sound entries.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sprites/errors.h"
#include "sprites/wave_format.h"

#ifndef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

extern "C" int VV_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    try {
        const vv::WaveInfo w = vv::ParseWave(std::span<const uint8_t>(data, size));
        // Any image the parser accepts must place its data chunk wholly inside the input; trapping
        // makes the fuzzer keep the input that broke this.
        if (w.dataOffset + w.dataSize > size) __builtin_trap();
    } catch (const vv::EPackageError&) {
    }
    return 0;
}
