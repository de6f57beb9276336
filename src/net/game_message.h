#pragma once
// The two records every game instance broadcasts, byte for byte as peers
// expect them, and the routines that send them. What each kind means is
// declared in net/game_protocol.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "net/game_protocol.h"
#include "platform/platform.h"

namespace vv {

struct GameMessage {
    uint8_t Kind = 0;
    uint8_t Argument = 0;
    int16_t Value16 = 0;
    int32_t Value32 = 0;
};

struct PositionMessage {
    uint16_t X = 0;
    uint16_t Y = 0;
};

static_assert(sizeof(GameMessage) == 8);
static_assert(offsetof(GameMessage, Kind) == 0);
static_assert(offsetof(GameMessage, Argument) == 1);
static_assert(offsetof(GameMessage, Value16) == 2);
static_assert(offsetof(GameMessage, Value32) == 4);
static_assert(sizeof(PositionMessage) == 4);
static_assert(offsetof(PositionMessage, X) == 0);
static_assert(offsetof(PositionMessage, Y) == 2);

inline constexpr std::size_t kGameMessageSize = 8;
inline constexpr std::size_t kPositionMessageSize = 4;
// Peers tell the layouts apart by length alone: anything longer than this is
// dropped, anything shorter than kShortestGameMessage is a position.
inline constexpr std::size_t kLongestMessage = 18;
inline constexpr std::size_t kShortestGameMessage = 7;

// The kind's name ("FishSpawned"), or an empty view for a kind nobody sends.
std::string_view MessageKindName(uint8_t kind);
inline constexpr bool IsAsk(uint8_t kind) {
    return kind >= 1 && kind < msg::FirstReply;
}

// A received game message that passed its row's checks.
struct CheckedMessage {
    const MessageSpec* spec;
    GameMessage message;

    MsgKind Kind() const { return spec->kind; }
    // False when an argument the row lets be ignored is out of its range.
    bool ArgumentInRange() const { return spec->argument.Takes(message.Argument); }
};

// What the receive handler runs first: empty for a kind nobody sends and for a
// field out of a range that drops its message.
std::optional<CheckedMessage> CheckGameMessage(const GameMessage& m);

std::array<uint8_t, kGameMessageSize> EncodeGameMessage(const GameMessage& m);
std::array<uint8_t, kPositionMessageSize> EncodePositionMessage(const PositionMessage& m);
// Received bytes as a peer reads them, by length: 7 to 18 bytes are a game
// message (a 7-byte one lacks the top byte of its 32-bit value, read as 0;
// bytes past the eighth are ignored), 4 to 6 bytes a position. Empty for any
// other length.
std::optional<GameMessage> DecodeGameMessage(std::span<const uint8_t> bytes);
std::optional<PositionMessage> DecodePositionMessage(std::span<const uint8_t> bytes);

// A session link that is never open: sends go nowhere. The game holds one
// until a real session transport takes its place.
class ClosedSessionLink final : public SessionLink {
  public:
    bool IsOpen() const override { return false; }
    bool IsHost() const override { return false; }
    void SendToAll(std::span<const uint8_t>) override {}
};

// The game's sending side: the link the records go out on and the kind of
// the last ask this instance sent.
struct MessageOut {
    SessionLink* link = nullptr;
    uint8_t PendingAsk = 0;

    // An ask (kind below 20) becomes the pending ask. While no session is
    // open nothing goes out and the call returns normally.
    void SendGameMessage(uint8_t kind, uint8_t argument, int16_t value16, int32_t value32);
    void SendPosition(uint16_t x, uint16_t y);
};

} // namespace vv
