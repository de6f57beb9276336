/*
 * Looks up, checks, encodes and decodes the game's two message forms and sends them over a session
 * link. CheckGameMessage drops a message whose kind has no spec, or one with a field out of range
 * whose spec says Dropped. Decoding tells the forms apart by length alone: anything shorter than
 * kShortestGameMessage can only be a position.
 */
#include "net/game_message.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace vv {

const MessageSpec* FindMessageSpec(uint8_t kind) {
    for (const MessageSpec& s : kMessageSpecs)
        if (uint8_t(s.kind) == kind) return &s;
    return nullptr;
}

std::string_view MessageKindName(uint8_t kind) {
    const MessageSpec* spec = FindMessageSpec(kind);
    return spec ? spec->name : std::string_view();
}

std::optional<CheckedMessage> CheckGameMessage(const GameMessage& m) {
    const MessageSpec* spec = FindMessageSpec(m.Kind);
    if (!spec) return std::nullopt;
    const std::pair<const FieldSpec&, int64_t> fields[] = {
        {spec->argument, m.Argument}, {spec->value16, m.Value16}, {spec->value32, m.Value32}};
    for (const auto& [field, value] : fields)
        if (field.onBad == OutOfRange::Dropped && !field.InRange(value)) return std::nullopt;
    return CheckedMessage{spec, m};
}

namespace {

// Copies at most N bytes and leaves the rest zero, so the array always has exactly N bytes
// whatever the writer produced.
template <std::size_t N> std::array<uint8_t, N> Fixed(const ByteWriter& w) {
    std::array<uint8_t, N> out{};
    std::copy_n(w.Data().begin(), std::min(N, w.Size()), out.begin());
    return out;
}

} // namespace

std::array<uint8_t, kGameMessageSize> EncodeGameMessage(const GameMessage& m) {
    ByteWriter w;
    w.U8(m.Kind);
    w.U8(m.Argument);
    w.I16(m.Value16);
    w.I32(m.Value32);
    return Fixed<kGameMessageSize>(w);
}

std::array<uint8_t, kPositionMessageSize> EncodePositionMessage(const PositionMessage& m) {
    ByteWriter w;
    w.U16(m.X);
    w.U16(m.Y);
    return Fixed<kPositionMessageSize>(w);
}

std::optional<GameMessage> DecodeGameMessage(std::span<const uint8_t> b) {
    if (b.size() < kShortestGameMessage || b.size() > kLongestMessage) return std::nullopt;
    StickyByteReader r(b);
    GameMessage m;
    m.Kind = r.U8();
    m.Argument = r.U8();
    m.Value16 = r.I16();
    if (b.size() >= kGameMessageSize) {
        m.Value32 = r.I32();
    } else {
        // A short game message carries Value32 in three bytes, a U16 followed by a U8 as bits 16
        // to 23: 0x1234 followed by 0x05 gives 0x051234. The top byte is therefore always 0, and
        // negative values cannot be carried.
        const uint32_t low = r.U16();
        m.Value32 = int32_t(low | uint32_t(r.U8()) << 16);
    }
    return m;
}

std::optional<PositionMessage> DecodePositionMessage(std::span<const uint8_t> b) {
    if (b.size() < kPositionMessageSize || b.size() >= kShortestGameMessage) return std::nullopt;
    StickyByteReader r(b);
    const uint16_t x = r.U16();
    return PositionMessage{x, r.U16()};
}

void MessageOut::SendGameMessage(uint8_t kind, uint8_t argument, int16_t value16, int32_t value32) {
    // Kinds below FirstReply are asks; the latest one is recorded even when no link is open to
    // send it on.
    if (kind < msg::FirstReply) PendingAsk = kind;
    const auto bytes = EncodeGameMessage({kind, argument, value16, value32});
    if (link && link->IsOpen()) link->SendToAll(bytes);
}

void MessageOut::SendPosition(uint16_t x, uint16_t y) {
    const auto bytes = EncodePositionMessage({x, y});
    if (link && link->IsOpen()) link->SendToAll(bytes);
}

} // namespace vv
