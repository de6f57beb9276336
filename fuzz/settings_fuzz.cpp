// Any bytes as a settings file: the loader must neither crash nor read past
// the record, and what it read must write back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "store/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    vv::Settings s = size >= vv::kSettingsSize ? vv::DecodeSettings(bytes) : vv::DefaultSettings();
    if (size >= vv::kSettingsSize) {
        const auto image = vv::EncodeSettings(s);
        if (std::memcmp(image.data(), data, vv::kSettingsSize) != 0) std::abort();
    }
    vv::SortHighScores(s);
    for (std::size_t i = 1; i < s.HighScores.size(); ++i)
        if (vv::PlainScore(s.HighScores[i - 1].Score) < vv::PlainScore(s.HighScores[i].Score)) std::abort();
    for (const auto& e : s.HighScores)
        if (e.Name.View().size() > 15) std::abort();
    vv::InsertHighScore(s, "x", vv::HeldScore(uint32_t(size)));
    return 0;
}
