#include "sprites/wave_format.h"

#include <stdexcept>

#include "platform/wave.h"
#include "sprites/errors.h"

namespace vv {

// One WAVE reader serves the sound device and the packages; here its failure
// becomes the package's own message.
WaveInfo ParseWave(std::span<const uint8_t> riff) {
    WaveSound wave;
    try {
        wave = ReadWaveImage(riff);
    } catch (const std::runtime_error&) {
        throw EPackageError("Wave data is invalid");
    }
    WaveInfo info;
    info.channels = wave.channels;
    info.bitsPerSample = wave.bits;
    info.sampleRate = wave.rate;
    info.dataOffset = size_t(wave.samples.data() - riff.data());
    info.dataSize = wave.samples.size();
    return info;
}

} // namespace vv
