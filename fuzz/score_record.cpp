// Feeds arbitrary bytes to everything that reads score-server traffic: the
// record decoder and parser on the server side, the version-reply reader on
// the game side. A parsed record must survive being built and parsed again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/score_record.h"

namespace vv::fuzz {

inline void ScoreRecordOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)FifthField(input);
    (void)ReplyIsOk(input);
    if (auto bytes = DecodeRecord(input)) {
        if (EncodeRecord(*bytes) != input) std::abort();
    }
    if (auto record = ParseScoreRecord(input)) {
        const std::string rebuilt =
            BuildScoreRecord(record->name, record->score, record->key, record->token, record->addText);
        auto again = ParseScoreRecord(rebuilt);
        if (!again || again->name != record->name || again->score != record->score ||
            again->addText != record->addText || again->token != record->token || again->key != record->key)
            std::abort();
        if (DecodeRecord(EncodeRecord(rebuilt)) != rebuilt) std::abort();
    }
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::ScoreRecordOneInput(data, size);
    return 0;
}
#endif
