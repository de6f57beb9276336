// The game's two records on arbitrary bytes, as the receive handler reads
// them: the length alone decides the layout, and a decoded record encodes
// back to the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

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
    }
    return 0;
}
