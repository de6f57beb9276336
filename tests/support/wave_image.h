#pragma once
// Small RIFF WAVE images made in memory for sound tests.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vv::test {

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

// A PCM tone of `frames` frames; `formatTag` and the rest are written as given,
// so a test can make broken images too.
inline std::vector<uint8_t> WaveImage(int rate, int channels, int bits, int frames, int formatTag = 1) {
    std::vector<uint8_t> data;
    for (int f = 0; f < frames; ++f) {
        const double s = std::sin(f * 0.2);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8)
                data.push_back(uint8_t(128 + int(100 * s)));
            else
                PutLe(data, uint16_t(int16_t(20000 * s)), 2);
        }
    }
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutLe(out, uint32_t(4 + 8 + 16 + 8 + data.size()), 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, uint32_t(formatTag), 2);
    PutLe(out, uint32_t(channels), 2);
    PutLe(out, uint32_t(rate), 4);
    PutLe(out, uint32_t(rate * channels * bits / 8), 4);
    PutLe(out, uint32_t(channels * bits / 8), 2);
    PutLe(out, uint32_t(bits), 2);
    PutTag(out, "data");
    PutLe(out, uint32_t(data.size()), 4);
    for (uint8_t b : data)
        out.push_back(b);
    return out;
}

} // namespace vv::test
