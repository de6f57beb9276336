#include "platform/wave.h"

#include <cstring>
#include <stdexcept>

namespace vv {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

[[noreturn]] void Bad(const char* why) {
    throw std::runtime_error(std::string("Invalid wave file: ") + why);
}

} // namespace

WaveSound ReadWaveImage(std::span<const uint8_t> image) {
    if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 ||
        std::memcmp(image.data() + 8, "WAVE", 4) != 0)
        Bad("no RIFF WAVE header");
    WaveSound wave;
    bool haveFormat = false, haveData = false;
    int blockAlign = 0;
    std::size_t pos = 12;
    while (pos + 8 <= image.size() && !(haveFormat && haveData)) {
        const uint8_t* chunk = image.data() + pos;
        const uint32_t size = Le32(chunk + 4);
        const std::size_t bodyStart = pos + 8;
        const std::size_t available = image.size() - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) Bad("short format chunk");
            const uint8_t* f = chunk + 8;
            uint16_t tag = Le16(f);
            // The extensible form carries the real format in its sub-format field.
            if (tag == 0xFFFE && size >= 40 && available >= 40) tag = Le16(f + 24);
            if (tag != 1) Bad("not PCM");
            wave.channels = Le16(f + 2);
            wave.rate = int(Le32(f + 4));
            wave.bits = Le16(f + 14);
            if (wave.channels != 1 && wave.channels != 2) Bad("not mono or stereo");
            if (wave.bits != 8 && wave.bits != 16) Bad("not 8 or 16 bits");
            if (wave.rate <= 0 || wave.rate > 384000) Bad("impossible sample rate");
            blockAlign = wave.channels * wave.bits / 8;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            const std::size_t length = std::min<std::size_t>(size, available);
            wave.samples = image.subspan(bodyStart, length);
            haveData = true;
        }
        // Chunks are padded to even sizes; a size that runs past the end ends the walk.
        const uint64_t next = uint64_t(bodyStart) + size + (size & 1);
        if (next > image.size()) break;
        pos = std::size_t(next);
    }
    if (!haveFormat) Bad("no format chunk");
    if (!haveData) Bad("no data chunk");
    wave.samples = wave.samples.first(wave.samples.size() / blockAlign * blockAlign);
    return wave;
}

} // namespace vv
