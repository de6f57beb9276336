// The receive handler on one machine: the length rule, the pending asks, who
// a message may come from, and the results table.

#include <gtest/gtest.h>

#include "support/sea_fixture.h"
#include "world/sea_messages.h"

namespace vv::test {
namespace {

std::vector<uint8_t> Game(uint8_t kind, uint8_t arg = 0, int16_t v16 = 0, int32_t v32 = 0) {
    const auto b = EncodeGameMessage({kind, arg, v16, v32});
    return {b.begin(), b.end()};
}

// Three players in play: me (0), and the others 1 and 2, as the lobby leaves them.
struct Room {
    SeaGame g;
    RecordingLink& link;
    TPlayer* me;
    TPlayer* one;
    TPlayer* two;
    Room() : link(g.Record()) {
        me = AddSessionPlayer(g.f, 0, 100);
        one = AddSessionPlayer(g.f, 1, 200);
        two = AddSessionPlayer(g.f, 2, 300);
        g.s.LocalIndex = 0;
        g.f.Scene = "MP2";
    }
    void From(int sender, const std::vector<uint8_t>& bytes) { g.f.ReceiveMessage(sender, bytes); }
};

TEST(Receive, TheLengthRuleTellsPositionsFromGameMessages) {
    Room r;
    r.g.f.Scene = "Game";
    r.g.EndPause();
    // A position of 6 bytes is still a position; 19 bytes is nothing at all.
    r.one->LobbyState = 2;
    r.From(1, {44, 1, 99, 0, 7, 7});
    r.g.Step();
    EXPECT_EQ(r.one->X, 300);
    EXPECT_EQ(r.one->Y, 99);
    std::vector<uint8_t> tooLong = Game(msg::RoundCountReply, 9);
    tooLong.resize(19, 0);
    r.From(1, tooLong);
    EXPECT_NE(r.g.s.RoundCount, 9);
    tooLong.resize(18);
    r.From(1, tooLong);
    EXPECT_EQ(r.g.s.RoundCount, 9);
    // Seven bytes: the missing top byte of the value reads as 0, so this
    // FishEaten names nobody and takes the own fish, as older peers mean it.
    std::vector<uint8_t> seven = Game(msg::FishEaten, 0, 0, int32_t(0x7F000000));
    seven.resize(7);
    r.From(2, seven);
    EXPECT_TRUE(r.me->BeingEaten);
    EXPECT_TRUE(r.two->Eating);
    // Kinds nobody sends change nothing.
    for (uint8_t kind : {0, 2, 21, 31, 43, 59, 60, 255})
        r.From(1, Game(kind, 1, 1, 1));
    EXPECT_TRUE(r.link.games.empty());
}

TEST(Receive, SendersOutsideTheTableOrWithoutAFishAreDropped) {
    Room r;
    r.two->Kill();
    for (int sender : {-1, 2, 3, 6, 40}) {
        r.From(sender, Game(msg::AskLobby, 1));
        r.From(sender, Game(msg::ReadyChanged, 1));
    }
    r.From(0, Game(msg::AskLobby, 1)); // our own, echoed back
    EXPECT_TRUE(r.link.games.empty());
    EXPECT_EQ(r.one->LobbyState, 0);
    r.From(1, Game(msg::AskLobby, 1));
    ASSERT_EQ(r.link.games.size(), 2u);
    EXPECT_EQ(r.link.games[0].Kind, msg::LobbyReply);
    EXPECT_EQ(r.link.games[1].Kind, msg::RoundCountReply);
}

TEST(Receive, RepliesCountOnlyWhileTheirAskIsPending) {
    Room r;
    // Colours: every reply counts while the ask stands.
    r.g.f.SendGameMessage(msg::AskColour, 1, 0, 0);
    r.From(1, Game(msg::ColourReply, 2));
    r.From(2, Game(msg::ColourReply, 3));
    r.From(1, Game(msg::ColourReply, 3));
    EXPECT_EQ(r.one->Colour, 3);
    EXPECT_EQ(r.two->Colour, 3);
    EXPECT_EQ(r.one->ImageItem->Name(), "Fish3R");
    EXPECT_EQ(r.g.f.net.PendingAsk, msg::AskColour);
    // Lobby states: in the room every reply counts, asked or not, in any
    // order; the join's question ends with the earliest player's answer.
    r.From(1, Game(msg::LobbyReply, 1)); // not asked
    EXPECT_EQ(r.one->LobbyState, 1);
    r.g.f.SendGameMessage(msg::AskLobby, 1, 0, 0);
    r.From(1, Game(msg::LobbyReply, 0));
    EXPECT_EQ(r.g.f.net.PendingAsk, 0);
    r.From(2, Game(msg::LobbyReply, 1)); // after the earliest player's
    EXPECT_EQ(r.one->LobbyState, 0);
    EXPECT_EQ(r.two->LobbyState, 1);
    r.From(2, Game(msg::ReadyChanged, 0));
    EXPECT_EQ(r.two->LobbyState, 0);
    // Once the game runs, lobby messages that crossed its start touch nothing.
    r.one->LobbyState = r.two->LobbyState = r.me->LobbyState = 2;
    for (const char* scene : {"Game", "ExitGame?"}) {
        r.g.f.Scene = scene;
        r.From(1, Game(msg::ReadyChanged, 0));
        r.From(2, Game(msg::LobbyReply, 1));
        EXPECT_EQ(r.one->LobbyState, 2) << scene;
        EXPECT_EQ(r.two->LobbyState, 2) << scene;
    }
    r.g.f.Scene = "MP2";
    // The round count is always taken, into the count and the room's field.
    r.From(1, Game(msg::RoundCountReply, 7));
    EXPECT_EQ(r.g.s.RoundCount, 7);
    EXPECT_EQ(r.g.f.text.RoundsText.View(), "7");
    // Starting: not while already in the game.
    r.g.f.Scene = "Game";
    r.g.f.SendGameMessage(msg::AskStart, 0, 0, 0);
    r.From(1, Game(msg::StartReply, 1));
    EXPECT_EQ(r.g.f.net.PendingAsk, msg::AskStart);
    EXPECT_FALSE(r.g.s.Background);
}

TEST(Receive, EveryScoreReplyReachesTheTable) {
    Room r;
    r.g.f.Scene = "Game";
    r.me->Score = int32_t(HeldScore(30));
    r.g.f.SendGameMessage(msg::AskScores, 0, 0, 0);
    r.From(1, Game(msg::ScoreReply, 0, 1, int32_t(HeldScore(50))));
    r.From(2, Game(msg::ScoreReply, 0, 2, int32_t(HeldScore(40))));
    EXPECT_EQ(PlainScoreOf(*r.one), 50u);
    EXPECT_EQ(PlainScoreOf(*r.two), 40u);
    EXPECT_EQ(r.two->Frags, 2);
    EXPECT_EQ(r.g.s.BestScore, 50);
    EXPECT_EQ(r.g.s.BestPlayer, 1);
    EXPECT_TRUE(r.g.s.TableDirty);
}

TEST(Receive, SpawnsOfKindsNobodyDrawsAreDropped) {
    Room r;
    r.g.f.Scene = "Game";
    r.From(1, Game(msg::FishSpawned, 9, 100, -4));
    r.From(1, Game(msg::FishSpawned, 3, 100, 0));
    r.From(1, Game(msg::HazardSpawned, 7, 100, 4));
    // Speeds no fish swims: one step would take it to the end of the plane.
    r.From(1, Game(msg::FishSpawned, 3, 100, INT32_MAX));
    r.From(1, Game(msg::FishSpawned, 3, 100, 65));
    r.From(1, Game(msg::HazardSpawned, 5, 100, INT32_MIN));
    r.From(1, Game(msg::HazardSpawned, 5, 100, -65));
    EXPECT_EQ(r.g.s.FishCount, 0);
    EXPECT_EQ(r.g.s.HazardCount, 0);
    r.From(1, Game(msg::FishSpawned, 3, 250, -4));
    r.From(1, Game(msg::HazardSpawned, 5, int16_t(uint16_t(400)), 6));
    ASSERT_TRUE(r.g.s.FishTable[1]);
    EXPECT_EQ(r.g.s.FishTable[1]->Kind, 3);
    EXPECT_EQ(r.g.s.FishTable[1]->Y, 250);
    EXPECT_EQ(r.g.s.FishTable[1]->X, 805);
    ASSERT_TRUE(r.g.s.HazardTable[1]);
    EXPECT_EQ(r.g.s.HazardTable[1]->Kind, 5);
    EXPECT_TRUE(r.link.games.empty()); // nothing spawned here is announced again
}

TEST(Receive, RoundOverShowsTheResultsOverAnIntroOrAQuestion) {
    Room r;
    CreateHud(r.g.f, true);
    StartLevel(r.g.f); // the intro runs
    r.g.f.Scene = "ExitGame?";
    r.g.f.OpenQuestionDialog();
    r.From(2, Game(msg::RoundOver, 5));
    EXPECT_EQ(r.g.f.Scene, "Game");
    EXPECT_FALSE(r.g.s.RoundIntro);
    EXPECT_TRUE(r.g.f.Timer2.Enabled());
    EXPECT_TRUE(r.g.s.ResultsTable->Visible);
    EXPECT_FALSE(r.g.f.menu.QuestionDialog);
    EXPECT_EQ(r.g.s.RoundWinner, 2);
    EXPECT_EQ(r.two->RoundsWon, 1);
    ASSERT_EQ(r.link.Count(msg::AskScores), 1);
    // The results stay until the player leaves them: the timer does not end them.
    r.g.h.advance(4100);
    EXPECT_TRUE(r.g.f.Timer2.Enabled());
}

TEST(Receive, AnotherPlayersCancelledExitTouchesNothingButAPause) {
    Room r;
    // During an intro, and in the room, a cancel from elsewhere changes nothing.
    r.g.f.Scene = "Game";
    StartLevel(r.g.f);
    r.From(1, Game(msg::ExitCancelled));
    EXPECT_TRUE(r.g.f.Timer2.Enabled());
    EXPECT_TRUE(r.g.s.RoundIntro);
    r.g.f.Scene = "MP2";
    r.From(1, Game(msg::ExitCancelled));
    EXPECT_TRUE(r.link.open);
    // A pause here ends with it.
    r.g.f.Scene = "Game";
    r.g.s.RoundIntro = false;
    r.g.s.PauseFlag = true;
    r.From(1, Game(msg::ExitCancelled));
    EXPECT_FALSE(r.g.f.Timer2.Enabled());
    EXPECT_FALSE(r.g.s.PauseFlag);
}

TEST(Departure, FishFollowTheirPlayersDownTheList) {
    Room r;
    r.g.f.Scene = "Game";
    // The player at 1 is gone; 2 moves to 1, and what was eaten by 2 follows it.
    r.me->BeingEaten = true;
    r.me->EatenBy = 2;
    r.g.s.BestPlayer = 2;
    const uint32_t ids[] = {100, 300};
    AlignPlayerFish(r.g.f, ids);
    EXPECT_TRUE(r.one->IsDead());
    EXPECT_EQ(r.g.s.PlayerFishAt(1), r.two);
    EXPECT_EQ(r.two->PlayerIndex, 1);
    EXPECT_EQ(r.g.s.PlayerFishAt(2), nullptr);
    EXPECT_EQ(r.me->EatenBy, 1);
    EXPECT_EQ(r.g.s.BestPlayer, 1);
    EXPECT_EQ(r.g.s.LocalIndex, 0);
    r.g.EndPause();
    r.From(1, {10, 1, 77, 0});
    EXPECT_EQ(r.two->ReceivedX, 266);
}

TEST(Results, RowsStandByRoundsThenFragsThenPointsAndNameTheWinner) {
    using K = ResultsVerdict::Kind;
    struct Case {
        const char* what;
        ResultsRows rows; // name, score, frags, rounds won
        std::vector<std::string> order;
        K kind;
        std::vector<std::string> names;
    } cases[] = {
        {"rounds before frags",
         {{"A", 10, 5, 0}, {"B", 20, 1, 2}, {"C", 30, 2, 1}},
         {"B", "C", "A"},
         K::Winner,
         {"B"}},
        {"frags settle equal rounds", {{"A", 90, 1, 1}, {"B", 20, 3, 1}}, {"B", "A"}, K::Winner, {"B"}},
        {"points settle equal rounds and frags",
         {{"A", 10, 1, 1}, {"B", 20, 1, 1}},
         {"B", "A"},
         K::Winner,
         {"B"}},
        {"a draw keeps the players' order",
         {{"A", 5, 0, 0}, {"B", 20, 2, 1}, {"C", 20, 2, 1}},
         {"B", "C", "A"},
         K::Draw,
         {"B", "C"}},
        {"a game ended before anything happened",
         {{"A", 0, 0, 0}, {"B", 0, 0, 0}},
         {"A", "B"},
         K::Nobody,
         {}},
        {"one player who scored", {{"A", 15, 0, 0}}, {"A"}, K::Winner, {"A"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortResultsRows(c.rows);
        std::vector<std::string> order;
        for (const ResultsRow& r : c.rows)
            order.push_back(r.name);
        EXPECT_EQ(order, c.order);
        const ResultsVerdict v = VerdictOf(c.rows);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.names, c.names);
    }
    EXPECT_EQ(VerdictOf({}).kind, K::Nobody);
}

} // namespace
} // namespace vv::test
