#pragma once
// The game's messages, declared once. Each row of VV_GAME_MESSAGES is one kind:
// its number on the wire, its name, whether it asks, replies or tells, who
// sends it, and what its argument, 16-bit and 32-bit values carry with the
// values a receiver takes. The kind enum, the names, the checks the receive
// handler runs first, docs/NETWORK.md's table and the fuzz target's checks all
// come from these rows; the typed senders below spell out each row's fields.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vv {

enum class MessageRole : uint8_t { Ask, Reply, Event };

// Who sends a kind. Receivers do not hold a sender to it: older peers decide
// for themselves, and a message is matched to its sender's fish either way.
enum class MessageSender : uint8_t { Anyone, Host, Asked };

// What a field out of its range does to the message.
enum class OutOfRange : uint8_t {
    Taken,   // any value is meaningful
    Ignored, // the field alone is not taken; the rest of the message acts
    Dropped, // the whole message is dropped
};

struct FieldSpec {
    std::string_view meaning; // empty: unused, sent as 0 and not read
    int64_t min = 0;
    int64_t max = 0;
    OutOfRange onBad = OutOfRange::Taken;
    bool zeroAllowed = true; // false: 0 is outside the range too

    constexpr bool Used() const { return !meaning.empty(); }
    constexpr bool InRange(int64_t v) const { return v >= min && v <= max && (zeroAllowed || v != 0); }
    // A receiver takes the value: it is in range, or any value will do.
    constexpr bool Takes(int64_t v) const { return onBad == OutOfRange::Taken || InRange(v); }
};

constexpr FieldSpec Unused() {
    return {};
}
constexpr FieldSpec Any(std::string_view meaning, int64_t min, int64_t max) {
    return {meaning, min, max, OutOfRange::Taken, true};
}
constexpr FieldSpec OrIgnored(std::string_view meaning, int64_t min, int64_t max) {
    return {meaning, min, max, OutOfRange::Ignored, true};
}
constexpr FieldSpec OrDropped(std::string_view meaning, int64_t min, int64_t max, bool zeroAllowed = true) {
    return {meaning, min, max, OutOfRange::Dropped, zeroAllowed};
}

// Our own spawns swim 3 to 9 pixels a frame. A speed far beyond that from a
// peer would carry the fish to the edge of the 32-bit plane in one step.
inline constexpr int32_t kFastestSpawn = 64;

// Why a round ended: the argument of RoundOver, and RoundWon's constant.
namespace round_over {
enum Reason : uint8_t {
    HostLeftGame = 0,   // the host left the results: the game is over for everybody
    HostEndedRound = 1, // the host left during the round: everybody sees the results
    WonBySender = 5,
};
} // namespace round_over

// A player's mark in the room: the argument of ReadyChanged and LobbyReply.
namespace lobby_mark {
enum Mark : uint8_t {
    NotReady = 0,
    Ready = 1,
    InGame = 2, // every player's as a game starts; a joiner that sees it follows into the game
};
} // namespace lobby_mark

// clang-format off
#define VV_GAME_MESSAGES(X)                                                                                          \
    X(AskStart, 1, Ask, Anyone, "a joiner of a running game asks for its sea",                                    \
      Unused(), Unused(), Unused())                                                                                \
    X(AskScores, 3, Ask, Anyone, "a round is over: every player is asked for its score",                          \
      Unused(), Unused(), Unused())                                                                                \
    X(AskLobby, 4, Ask, Anyone, "a joiner asks the room for the players' marks",                                  \
      Any("1: the round count too", 0, 255), Unused(), Unused())                                                   \
    X(AskColour, 5, Ask, Anyone, "a player shows its colour and asks for the others'",                            \
      OrIgnored("the sender's colour", 1, 8), Unused(), Unused())                                                 \
    X(StartReply, 20, Reply, Asked, "the sea of the running game",                                                \
      OrIgnored("background variant", 0, 2), Unused(), Unused())                                       \
    X(ScoreReply, 22, Reply, Asked, "the sender's result",                                                        \
      Unused(), Any("frags", INT16_MIN, INT16_MAX), Any("held score", INT32_MIN, INT32_MAX))                       \
    X(LobbyReply, 23, Reply, Asked, "the sender's mark in the room",                                              \
      Any("lobby mark: 0 not ready, 1 ready, 2 in game", 0, 255), Unused(), Unused())                              \
    X(RoundCountReply, 24, Reply, Asked, "the number of rounds the game plays",                                   \
      Any("rounds", 0, 255), Unused(), Unused())                                                                   \
    X(ColourReply, 25, Reply, Asked, "the sender's colour",                                                       \
      OrDropped("colour", 1, 8), Unused(), Unused())                                                               \
    X(FishGone, 30, Event, Anyone, "the sender left the game",                                                    \
      Unused(), Unused(), Unused())                                                                                \
    X(HazardSpawned, 32, Event, Host, "a hazard enters the sea",                                                  \
      OrDropped("hazard kind", 1, 6), Any("Y", 0, UINT16_MAX),                                                     \
      OrDropped("speed, pixels a frame, sign is the direction", -kFastestSpawn, kFastestSpawn, false))             \
    X(ParalysisAll, 33, Event, Anyone, "the sender took the paralysis: the enemies hold still",                   \
      Unused(), Unused(), Unused())                                                                                \
    X(ParalysisSelf, 34, Event, Anyone, "the sender's fish is paralysed",                                         \
      Unused(), Unused(), Unused())                                                                                \
    X(FishGrew, 35, Event, Anyone, "the sender's fish grew",                                                      \
      OrDropped("size divisor", 2, 6), Any("the round; 0: the receiver's", 0, UINT16_MAX), Unused())               \
    X(GameStarted, 36, Event, Host, "the host started the game from the room",                                    \
      Unused(), Unused(), Unused())                                                                                \
    X(ReadyChanged, 37, Event, Anyone, "the sender's mark in the room changed",                                   \
      Any("lobby mark: 0 not ready, 1 ready, 2 in game", 0, 255), Unused(), Unused())                              \
    X(RoundOver, 38, Event, Anyone, "the round ended: results and the score question",                              \
      Any("reason: 5 the sender won, 1 the host ended the round, 0 the host left", 0, 255),                        \
      Any("the round that ended; 0: the receiver's", 0, UINT16_MAX), Unused())                                     \
    X(FishSpawned, 39, Event, Host, "an enemy fish enters the sea",                                               \
      OrDropped("fish kind", 1, 8), Any("Y", 0, UINT16_MAX),                                                       \
      OrDropped("speed, pixels a frame, sign is the direction", -kFastestSpawn, kFastestSpawn, false))             \
    X(ExitCancelled, 40, Event, Anyone, "the sender's pause is over",                                             \
      Unused(), Unused(), Unused())                                                                                \
    X(FishEaten, 41, Event, Anyone, "the sender's fish swallowed another player's",                               \
      Unused(), Any("the round; 0: the receiver's", 0, UINT16_MAX),                                               \
      Any("victim's player identifier; 0: the receiver's own fish", 0, UINT32_MAX))                                \
    X(RoundWon, 42, Event, Anyone, "the sender won a round that was not the last",                                \
      Any("always 5", 0, 255), Any("the round that was won; 0: the receiver's", 0, UINT16_MAX), Unused())
// clang-format on

enum class MsgKind : uint8_t {
#define VV_MSG_ENUM(name, number, ...) name = number,
    VV_GAME_MESSAGES(VV_MSG_ENUM)
#undef VV_MSG_ENUM
};

// The kinds as bytes, for the record's Kind field.
namespace msg {
#define VV_MSG_BYTE(name, number, ...) inline constexpr uint8_t name = number;
VV_GAME_MESSAGES(VV_MSG_BYTE)
#undef VV_MSG_BYTE

inline constexpr uint8_t FirstReply = 20;
inline constexpr uint8_t FirstEvent = 30;
inline constexpr uint8_t LastEvent = 59;
} // namespace msg

struct MessageSpec {
    MsgKind kind;
    std::string_view name;
    MessageRole role;
    MessageSender sender;
    std::string_view summary;
    FieldSpec argument;
    FieldSpec value16;
    FieldSpec value32;
};

// clang-format off
inline constexpr std::array kMessageSpecs = {
#define VV_MSG_SPEC(name, number, role, sender, summary, argument, value16, value32) \
    MessageSpec{MsgKind::name, #name, MessageRole::role, MessageSender::sender, summary, argument, value16, value32},
    VV_GAME_MESSAGES(VV_MSG_SPEC)
#undef VV_MSG_SPEC
};
// clang-format on

// The numbers say the role: 1-19 asks, 20-29 replies, 30-59 events.
constexpr MessageRole RoleOfNumber(uint8_t kind) {
    return kind < msg::FirstReply   ? MessageRole::Ask
           : kind < msg::FirstEvent ? MessageRole::Reply
                                    : MessageRole::Event;
}
// Every number once, within the ranges, in the role its range says.
static_assert([] {
    for (std::size_t i = 0; i < kMessageSpecs.size(); ++i) {
        const uint8_t kind = uint8_t(kMessageSpecs[i].kind);
        if (kind < 1 || kind > msg::LastEvent || RoleOfNumber(kind) != kMessageSpecs[i].role) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kMessageSpecs[j].kind == kMessageSpecs[i].kind) return false;
    }
    return true;
}());

// The row of a kind, or null for a kind nobody sends.
const MessageSpec* FindMessageSpec(uint8_t kind);

// docs/NETWORK.md's table of the messages, as the rows give it.
std::string MessageTableMarkdown();

// ---- typed senders: each row's fields by name. `Out` is anything with
// SendGameMessage(kind, argument, value16, value32): the form, the sea's
// context or the message link itself.
template <class Out>
void Send(Out& out, MsgKind kind, uint8_t argument = 0, int16_t value16 = 0, int32_t value32 = 0) {
    out.SendGameMessage(uint8_t(kind), argument, value16, value32);
}

template <class Out> void SendAskStart(Out& out) {
    Send(out, MsgKind::AskStart);
}
template <class Out> void SendAskScores(Out& out) {
    Send(out, MsgKind::AskScores);
}
template <class Out> void SendAskLobby(Out& out, bool withRoundCount) {
    Send(out, MsgKind::AskLobby, withRoundCount ? 1 : 0);
}
template <class Out> void SendAskColour(Out& out, uint8_t colour) {
    Send(out, MsgKind::AskColour, colour);
}
template <class Out> void SendStartReply(Out& out, uint8_t backgroundVariant) {
    Send(out, MsgKind::StartReply, backgroundVariant);
}
template <class Out> void SendScoreReply(Out& out, int16_t frags, int32_t heldScore) {
    Send(out, MsgKind::ScoreReply, 0, frags, heldScore);
}
template <class Out> void SendLobbyReply(Out& out, uint8_t mark) {
    Send(out, MsgKind::LobbyReply, mark);
}
template <class Out> void SendRoundCountReply(Out& out, uint8_t rounds) {
    Send(out, MsgKind::RoundCountReply, rounds);
}
template <class Out> void SendColourReply(Out& out, uint8_t colour) {
    Send(out, MsgKind::ColourReply, colour);
}
template <class Out> void SendFishGone(Out& out) {
    Send(out, MsgKind::FishGone);
}
// Y travels as its 16 bits; the receiver reads them back unsigned.
template <class Out> void SendHazardSpawned(Out& out, uint8_t kind, int y, int32_t speed) {
    Send(out, MsgKind::HazardSpawned, kind, int16_t(uint16_t(y)), speed);
}
template <class Out> void SendParalysisAll(Out& out) {
    Send(out, MsgKind::ParalysisAll);
}
template <class Out> void SendParalysisSelf(Out& out) {
    Send(out, MsgKind::ParalysisSelf);
}
// Growth, bites and the ends of rounds carry the round they belong to, so a
// receiver tells a late one from one about the round it is in.
template <class Out> void SendFishGrew(Out& out, uint8_t sizeDivisor, uint16_t round) {
    Send(out, MsgKind::FishGrew, sizeDivisor, int16_t(round));
}
template <class Out> void SendGameStarted(Out& out) {
    Send(out, MsgKind::GameStarted);
}
template <class Out> void SendReadyChanged(Out& out, uint8_t mark) {
    Send(out, MsgKind::ReadyChanged, mark);
}
template <class Out> void SendRoundOver(Out& out, uint8_t reason, uint16_t round = 0) {
    Send(out, MsgKind::RoundOver, reason, int16_t(round));
}
template <class Out> void SendFishSpawned(Out& out, uint8_t kind, int y, int32_t speed) {
    Send(out, MsgKind::FishSpawned, kind, int16_t(uint16_t(y)), speed);
}
template <class Out> void SendExitCancelled(Out& out) {
    Send(out, MsgKind::ExitCancelled);
}
template <class Out> void SendFishEaten(Out& out, uint32_t victimId, uint16_t round) {
    Send(out, MsgKind::FishEaten, 0, int16_t(round), int32_t(victimId));
}
template <class Out> void SendRoundWon(Out& out, uint16_t round) {
    Send(out, MsgKind::RoundWon, round_over::WonBySender, int16_t(round));
}

} // namespace vv
