#pragma once
// The RIFF WAVE images that sound entries hold.

#include <cstdint>
#include <span>

namespace vv {

struct WaveInfo {
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    size_t dataOffset = 0; // of the samples within the image
    size_t dataSize = 0;   // cut to what the image really holds
};

// Reads the format and data chunks of a PCM WAVE image (8 or 16 bits, mono or
// stereo, any rate). Throws EPackageError("Wave data is invalid") otherwise.
WaveInfo ParseWave(std::span<const uint8_t> riff);

} // namespace vv
