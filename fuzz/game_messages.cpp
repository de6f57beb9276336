// The game's two records on arbitrary bytes, as the receive handler reads
// them: the length alone decides the layout, and a decoded record encodes
// back to the bytes it came from; the protocol table's checks hold on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "net/game_message.h"

#ifndef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

extern "C" int VV_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto position = vv::DecodePositionMessage(bytes);
    const auto game = vv::DecodeGameMessage(bytes);
    const bool positionSized = size >= vv::kPositionMessageSize && size < vv::kShortestGameMessage;
    const bool gameSized = size >= vv::kShortestGameMessage && size <= vv::kLongestMessage;
    if (bool(position) != positionSized || bool(game) != gameSized) std::abort();
    if (position && std::memcmp(vv::EncodePositionMessage(*position).data(), data, 4) != 0) std::abort();
    if (game) {
        const auto back = vv::EncodeGameMessage(*game);
        const size_t kept = size < back.size() ? size : back.size();
        if (std::memcmp(back.data(), data, kept) != 0) std::abort();
        if (size == 7 && back[7] != 0) std::abort();
        // The protocol table's checks: a message they take is of a kind the
        // table names, and a kind it names is refused only for a field whose
        // row drops it.
        const auto checked = vv::CheckGameMessage(*game);
        const vv::MessageSpec* spec = vv::FindMessageSpec(game->Kind);
        if (checked && (!spec || vv::MessageKindName(game->Kind).empty())) std::abort();
        if (!checked && spec) {
            bool dropped = false;
            for (const auto& [field, value] :
                 {std::pair<const vv::FieldSpec&, int64_t>{spec->argument, game->Argument},
                  {spec->value16, game->Value16},
                  {spec->value32, game->Value32}})
                dropped |= field.onBad == vv::OutOfRange::Dropped && !field.InRange(value);
            if (!dropped) std::abort();
        }
    }
    return 0;
}
