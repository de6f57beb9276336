#pragma once
// The two records every game instance broadcasts, byte for byte as peers
// expect them, and the routines that send them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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

// Message kinds: 1-19 asks, 20-29 replies, 30-59 events.
namespace msg {
inline constexpr uint8_t AskStart = 1;
inline constexpr uint8_t AskScores = 3;
inline constexpr uint8_t AskLobby = 4;
inline constexpr uint8_t AskColour = 5;
inline constexpr uint8_t StartReply = 20;
inline constexpr uint8_t ScoreReply = 22;
inline constexpr uint8_t LobbyReply = 23;
inline constexpr uint8_t RoundCountReply = 24;
inline constexpr uint8_t ColourReply = 25;
inline constexpr uint8_t FishGone = 30;
inline constexpr uint8_t HazardSpawned = 32;
inline constexpr uint8_t ParalysisAll = 33;
inline constexpr uint8_t ParalysisSelf = 34;
inline constexpr uint8_t FishGrew = 35;
inline constexpr uint8_t GameStarted = 36;
inline constexpr uint8_t ReadyChanged = 37;
inline constexpr uint8_t RoundOver = 38;
inline constexpr uint8_t FishSpawned = 39;
inline constexpr uint8_t ExitCancelled = 40;
inline constexpr uint8_t FishEaten = 41;
inline constexpr uint8_t RoundWon = 42;

inline constexpr uint8_t FirstReply = 20;
inline constexpr uint8_t FirstEvent = 30;
inline constexpr uint8_t LastEvent = 59;
} // namespace msg

// The kind's name ("FishSpawned"), or an empty view for a kind nobody sends.
std::string_view MessageKindName(uint8_t kind);
inline constexpr bool IsAsk(uint8_t kind) {
    return kind >= 1 && kind < msg::FirstReply;
}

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
