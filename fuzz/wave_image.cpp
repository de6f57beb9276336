// Feeds arbitrary bytes to the WAVE reader, as a damaged sound package would.
// What it accepts must lie wholly inside the input and hold whole frames.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "platform/wave.h"

namespace vv::fuzz {

inline void WaveImageOneInput(const uint8_t* data, std::size_t size) {
    try {
        const WaveSound wave = ReadWaveImage(std::span<const uint8_t>(data, size));
        const int frameBytes = wave.channels * wave.bits / 8;
        if (frameBytes <= 0 || wave.samples.size() % std::size_t(frameBytes) != 0) std::abort();
        if (!wave.samples.empty() &&
            (wave.samples.data() < data || wave.samples.data() + wave.samples.size() > data + size))
            std::abort();
    } catch (const std::runtime_error&) {
    }
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::WaveImageOneInput(data, size);
    return 0;
}
#endif
