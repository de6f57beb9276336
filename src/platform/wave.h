#pragma once
// Reading a RIFF WAVE image: PCM, 8 or 16 bits, mono or stereo, any rate.

#include <cstdint>
#include <span>

namespace vv {

struct WaveSound {
    int rate = 0;
    int channels = 0;
    int bits = 0;                     // 8 (unsigned) or 16 (signed, little-endian)
    std::span<const uint8_t> samples; // whole frames only, inside the image
};

// Throws std::runtime_error naming what is wrong when the image is not such a
// WAVE. A data chunk that claims more than the image holds is cut to what is there.
WaveSound ReadWaveImage(std::span<const uint8_t> image);

} // namespace vv
