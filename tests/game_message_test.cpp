/*
 * Checks the network message records: an 8-byte game record of kind, argument, 16-bit value and
 * 32-bit value, and a 4-byte position record, both little-endian. Decoding tells the two apart by
 * length alone. The tests also cover the table of kind names and the ask range, and how MessageOut
 * keeps PendingAsk as it sends through a RecordingLink that keeps a copy of every send.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/game_message.h"

namespace vv {
namespace {

// Never host; open decides what IsOpen reports, and every send is copied into sent.
class RecordingLink final : public SessionLink {
  public:
    bool open = true;
    std::vector<std::vector<uint8_t>> sent;
    bool IsOpen() const override { return open; }
    bool IsHost() const override { return false; }
    void SendToAll(std::span<const uint8_t> bytes) override { sent.emplace_back(bytes.begin(), bytes.end()); }
};

TEST(GameMessageRecord, FishSpawnedExampleBytes) {
    const auto b = EncodeGameMessage({msg::FishSpawned, 3, 250, -4});
    // Kind 39 and argument 3, then 250 as a 16-bit value (250, 0), then -4 as 32-bit two's
    // complement (FC FF FF FF).
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()),
              (std::vector<uint8_t>{39, 3, 250, 0, 0xFC, 0xFF, 0xFF, 0xFF}));
}

TEST(GameMessageRecord, FieldsRoundTripWithTheirSigns) {
    // The extremes of both fields: INT32_MIN with -1, the largest values of each width, and -32768
    // with -1.
    const GameMessage cases[] = {
        {msg::ScoreReply, 0, -1, int32_t(0x80000000u)},
        {msg::HazardSpawned, 6, 32767, 2147483647},
        {msg::AskLobby, 1, -32768, -1},
    };
    for (const GameMessage& m : cases) {
        const auto bytes = EncodeGameMessage(m);
        const auto back = DecodeGameMessage(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Kind, m.Kind);
        EXPECT_EQ(back->Argument, m.Argument);
        EXPECT_EQ(back->Value16, m.Value16);
        EXPECT_EQ(back->Value32, m.Value32);
    }
    // A coordinate sent as a negative 16-bit value reads back unsigned.
    const auto b = EncodeGameMessage({msg::FishSpawned, 1, -2, 0});
    // -2 in 16 bits is 0xFFFE, which is 65534.
    EXPECT_EQ(uint16_t(b[2] | b[3] << 8), 65534);
}

TEST(PositionRecord, LittleEndianXThenY) {
    const auto b = EncodePositionMessage({0x1234, 0xABCD});
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), (std::vector<uint8_t>{0x34, 0x12, 0xCD, 0xAB}));
    const auto back = DecodePositionMessage(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->X, 0x1234);
    EXPECT_EQ(back->Y, 0xABCD);
}

TEST(MessageRecords, LayoutsAreToldApartByLengthAlone) {
    // Peers of other builds may send a little more or less than our records.
    const uint8_t bytes[19] = {41, 2, 0x34, 0x12, 0x78, 0x56, 0x34, 0x82, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Per the table, 4 to 6 bytes decode only as a position, and 7 to 18 only as a game record. 0
    // to 3 bytes and 19 bytes decode as neither.
    const struct {
        std::size_t size;
        bool position, game;
        int32_t value32;
    } cases[] = {
        {0, false, false, 0},
        {3, false, false, 0},
        {4, true, false, 0},
        {6, true, false, 0},
        {7, false, true, 0x00345678},
        {8, false, true, int32_t(0x82345678)},
        {18, false, true, int32_t(0x82345678)},
        {19, false, false, 0},
    };
    for (const auto& c : cases) {
        const std::span<const uint8_t> b(bytes, c.size);
        const auto p = DecodePositionMessage(b);
        const auto g = DecodeGameMessage(b);
        EXPECT_EQ(bool(p), c.position) << c.size;
        EXPECT_EQ(bool(g), c.game) << c.size;
        if (p) {
            // X is read from the first two bytes: 41 | 2 << 8 is 0x0229.
            EXPECT_EQ(p->X, 0x0229) << c.size;
        }
        if (g) {
            EXPECT_EQ(g->Kind, 41) << c.size;
            EXPECT_EQ(g->Value16, 0x1234) << c.size;
            EXPECT_EQ(g->Value32, c.value32) << c.size;
        }
    }
}

TEST(MessageKinds, EveryKindHasItsNameAndRange) {
    struct Case {
        uint8_t kind;
        const char* name;
    } cases[] = {{1, "AskStart"},       {3, "AskScores"},    {4, "AskLobby"},       {5, "AskColour"},
                 {20, "StartReply"},    {22, "ScoreReply"},  {23, "LobbyReply"},    {24, "RoundCountReply"},
                 {25, "ColourReply"},   {30, "FishGone"},    {32, "HazardSpawned"}, {33, "ParalysisAll"},
                 {34, "ParalysisSelf"}, {35, "FishGrew"},    {36, "GameStarted"},   {37, "ReadyChanged"},
                 {38, "RoundOver"},     {39, "FishSpawned"}, {40, "ExitCancelled"}, {41, "FishEaten"},
                 {42, "RoundWon"}};
    int named = 0;
    // Of all 256 kind values, only the 21 listed have names.
    for (int k = 0; k < 256; ++k)
        if (!MessageKindName(uint8_t(k)).empty()) ++named;
    EXPECT_EQ(named, int(std::size(cases)));
    for (const Case& c : cases) {
        EXPECT_EQ(MessageKindName(c.kind), c.name);
        // A kind is an ask exactly when it is below 20.
        EXPECT_EQ(IsAsk(c.kind), c.kind < 20) << c.name;
    }
}

TEST(PendingAsk, OnlyAsksChangeIt) {
    RecordingLink link;
    MessageOut out{&link};
    struct Step {
        uint8_t kind;
        uint8_t pendingAfter;
    } steps[] = {
        {msg::AskLobby, 4},     // an ask becomes pending
        {msg::ReadyChanged, 4}, // an event leaves it
        {msg::LobbyReply, 4},   // so does a reply
        {msg::AskColour, 5},    // the next ask replaces it
        {msg::RoundWon, 5},     {msg::AskScores, 3},
    };
    // PendingAsk takes the kind of each ask sent; replies and events leave it unchanged.
    for (const Step& s : steps) {
        out.SendGameMessage(s.kind, 0, 0, 0);
        EXPECT_EQ(out.PendingAsk, s.pendingAfter) << int(s.kind);
    }
    ASSERT_EQ(link.sent.size(), std::size(steps));
    // AskLobby goes out as kind 4 followed by seven zero bytes.
    EXPECT_EQ(link.sent[0], (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));
    out.SendPosition(400, 300);
    // 400 is 0x0190 and 300 is 0x012C, each sent low byte first.
    EXPECT_EQ(link.sent.back(), (std::vector<uint8_t>{0x90, 0x01, 0x2C, 0x01}));
}

TEST(PendingAsk, SendingWithoutASessionOnlySetsTheAsk) {
    RecordingLink link;
    link.open = false;
    ClosedSessionLink closed;
    // A closed recording link, a ClosedSessionLink and no link at all must each accept sends
    // without throwing.
    for (SessionLink* l : {static_cast<SessionLink*>(&link), static_cast<SessionLink*>(&closed),
                           static_cast<SessionLink*>(nullptr)}) {
        MessageOut out{l};
        EXPECT_NO_THROW(out.SendGameMessage(msg::AskStart, 0, 0, 0));
        EXPECT_NO_THROW(out.SendPosition(1, 2));
        // The ask is still recorded even though nothing could be sent.
        EXPECT_EQ(out.PendingAsk, msg::AskStart);
    }
    // The closed recording link received nothing.
    EXPECT_TRUE(link.sent.empty());
}

} // namespace
} // namespace vv
