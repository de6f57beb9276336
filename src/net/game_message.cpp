#include "net/game_message.h"

namespace vv {

std::string_view MessageKindName(uint8_t kind) {
    switch (kind) {
    case msg::AskStart:
        return "AskStart";
    case msg::AskScores:
        return "AskScores";
    case msg::AskLobby:
        return "AskLobby";
    case msg::AskColour:
        return "AskColour";
    case msg::StartReply:
        return "StartReply";
    case msg::ScoreReply:
        return "ScoreReply";
    case msg::LobbyReply:
        return "LobbyReply";
    case msg::RoundCountReply:
        return "RoundCountReply";
    case msg::ColourReply:
        return "ColourReply";
    case msg::FishGone:
        return "FishGone";
    case msg::HazardSpawned:
        return "HazardSpawned";
    case msg::ParalysisAll:
        return "ParalysisAll";
    case msg::ParalysisSelf:
        return "ParalysisSelf";
    case msg::FishGrew:
        return "FishGrew";
    case msg::GameStarted:
        return "GameStarted";
    case msg::ReadyChanged:
        return "ReadyChanged";
    case msg::RoundOver:
        return "RoundOver";
    case msg::FishSpawned:
        return "FishSpawned";
    case msg::ExitCancelled:
        return "ExitCancelled";
    case msg::FishEaten:
        return "FishEaten";
    case msg::RoundWon:
        return "RoundWon";
    default:
        return {};
    }
}

std::array<uint8_t, kGameMessageSize> EncodeGameMessage(const GameMessage& m) {
    const auto v16 = uint16_t(m.Value16);
    const auto v32 = uint32_t(m.Value32);
    return {m.Kind,       m.Argument,        uint8_t(v16),       uint8_t(v16 >> 8),
            uint8_t(v32), uint8_t(v32 >> 8), uint8_t(v32 >> 16), uint8_t(v32 >> 24)};
}

std::array<uint8_t, kPositionMessageSize> EncodePositionMessage(const PositionMessage& m) {
    return {uint8_t(m.X), uint8_t(m.X >> 8), uint8_t(m.Y), uint8_t(m.Y >> 8)};
}

std::optional<GameMessage> DecodeGameMessage(std::span<const uint8_t> b) {
    if (b.size() < kShortestGameMessage || b.size() > kLongestMessage) return std::nullopt;
    GameMessage m;
    m.Kind = b[0];
    m.Argument = b[1];
    m.Value16 = int16_t(uint16_t(b[2] | b[3] << 8));
    const uint32_t top = b.size() >= kGameMessageSize ? uint32_t(b[7]) << 24 : 0;
    m.Value32 = int32_t(uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | top);
    return m;
}

std::optional<PositionMessage> DecodePositionMessage(std::span<const uint8_t> b) {
    if (b.size() < kPositionMessageSize || b.size() >= kShortestGameMessage) return std::nullopt;
    return PositionMessage{uint16_t(b[0] | b[1] << 8), uint16_t(b[2] | b[3] << 8)};
}

void MessageOut::SendGameMessage(uint8_t kind, uint8_t argument, int16_t value16, int32_t value32) {
    if (kind < msg::FirstReply) PendingAsk = kind;
    const auto bytes = EncodeGameMessage({kind, argument, value16, value32});
    if (link && link->IsOpen()) link->SendToAll(bytes);
}

void MessageOut::SendPosition(uint16_t x, uint16_t y) {
    const auto bytes = EncodePositionMessage({x, y});
    if (link && link->IsOpen()) link->SendToAll(bytes);
}

} // namespace vv
