#pragma once
// A tiny XM module made in memory: two channels, one pattern that strikes one
// note of a looped square-wave instrument, so that it sounds for as long as
// it plays.

#include <cstdint>
#include <cstring>
#include <vector>

namespace vv::test {

inline std::vector<uint8_t> TinyXmModule() {
    std::vector<uint8_t> out;
    auto bytes = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(b[i]);
    };
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto text = [&](const char* s, std::size_t width) {
        const std::size_t n = std::strlen(s);
        bytes(s, n);
        out.resize(out.size() + (width - n), 0);
    };

    text("Extended Module: ", 17);
    text("test tune", 20);
    out.push_back(0x1A);
    text("unit test", 20);
    le(0x0104, 2);
    le(276, 4);                    // header size, counted from this field
    le(1, 2);                      // song length
    le(0, 2);                      // restart position
    le(2, 2);                      // channels
    le(1, 2);                      // patterns
    le(1, 2);                      // instruments
    le(1, 2);                      // linear frequencies
    le(6, 2);                      // speed
    le(125, 2);                    // tempo
    out.insert(out.end(), 256, 0); // order table: pattern 0

    std::vector<uint8_t> cells = {0x83, 49, 1, 0x80}; // C-4 with instrument 1; the other channel empty
    for (int row = 1; row < 64; ++row)
        cells.insert(cells.end(), {0x80, 0x80});
    le(9, 4);
    out.push_back(0);
    le(64, 2);
    le(uint32_t(cells.size()), 2);
    bytes(cells.data(), cells.size());

    const std::size_t instrument = out.size();
    le(263, 4);
    text("square", 22);
    out.push_back(0);
    le(1, 2);                        // samples
    le(40, 4);                       // sample header size
    out.resize(instrument + 263, 0); // key map, envelopes and the rest: all zero

    const int length = 256;
    le(length, 4);
    le(0, 4);           // loop start
    le(length, 4);      // loop length
    out.push_back(64);  // volume
    out.push_back(0);   // finetune
    out.push_back(1);   // forward loop, 8-bit
    out.push_back(128); // panning
    out.push_back(0);   // relative note
    out.push_back(0);
    text("square", 22);
    int8_t previous = 0;
    for (int i = 0; i < length; ++i) {
        const int8_t value = (i / 16) % 2 ? 60 : -60;
        out.push_back(uint8_t(int8_t(value - previous))); // samples are stored as deltas
        previous = value;
    }
    return out;
}

} // namespace vv::test
