// Several whole games in one process, playing each other over the session
// transport on loopback: the start, the mirrored sea, frags, growth, rounds,
// results and players leaving.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <ostream>
#include <thread>

#include "platform/keys.h"
#include "support/message_gate.h"
#include "support/sea_fixture.h"
#include "ui/menu_screens.h"
#include "world/sea_messages.h"

namespace vv::test {
namespace {

uint16_t FreeUdpPort() {
    UdpSocket s;
    if (!s.Open(0, false)) return 0;
    return s.LocalPort();
}

Harness::Options QuietGame(uint32_t seed) {
    Harness::Options o;
    o.seed = seed;
    o.settings->MusicOn = 0;
    o.settings->SoundOn = 0;
    return o;
}

class NetGame : public ::testing::Test {
  protected:
    uint16_t discoveryPort = FreeUdpPort();
    std::deque<Harness> games;

    Harness& Add() {
        Harness& h = games.emplace_back(QuietGame(uint32_t(games.size() + 7)));
        TDXPlay& play = *h->DXPlay1;
        play.DiscoveryPort = discoveryPort;
        play.BroadcastAddresses = {"127.255.255.255"};
        play.UseProvider(kTcpIpProviderName);
        play.TCPIPSetting.Port = FreeUdpPort();
        // As the lobby leaves a player in the room: the main menu gone.
        KillHighlights(h->menu, 1, 7);
        h->world.SinglePlayer = false;
        h->world.RoundCount = 2;
        h->Scene = "MP2";
        return h;
    }
    Harness& Host(const std::string& name) {
        Harness& h = Add();
        h->DXPlay1->MaxPlayers = 6;
        h->DXPlay1->OpenSession(true, "GAME", name);
        return h;
    }
    // Joins the first listed session while everybody else keeps their loop
    // going, as they would in their own processes; then makes the fish of the
    // players already there, as the lobby does.
    Harness& Join(const std::string& name) {
        Harness& j = Add();
        std::atomic<bool> done{false};
        std::thread others([&] {
            while (!done) {
                for (Harness& h : games)
                    if (&h != &j) h->DXPlay1->Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        try {
            // A listing on a loaded machine may come back before the host's
            // answer did: ask again, as a player would.
            for (int tries = 0; tries < 5 && j->DXPlay1->SessionNames().empty(); ++tries)
                j->DXPlay1->ListSessions();
            j->DXPlay1->JoinSession(0, name);
        } catch (...) {
            done = true;
            others.join();
            throw;
        }
        done = true;
        others.join();
        j->SyncPlayerFish();
        return j;
    }
    // Runs every loop (no time passes) until `done` or a generous real-time limit.
    bool Pump(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            for (Harness& h : games)
                h->Idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The fish player `who` has on machine `on`.
    static TPlayer* FishOf(TForm1& on, TForm1& who) {
        const int i = on.DXPlay1->Players().IndexOf(who.DXPlay1->LocalPlayer()->Id);
        return on.world.PlayerFishAt(i);
    }
    static TPlayer* FishOf(Harness& on, Harness& who) { return FishOf(on.form(), who.form()); }
    static void Ready(Harness& h) {
        h->world.LocalFish()->LobbyState = 1;
        h->SendGameMessage(msg::ReadyChanged, 1, 0, 0);
    }
    // Everyone past the round intro, fish where StartLevel put them.
    void EndIntros() {
        for (Harness& h : games)
            if (h->Scene == "Game") {
                h->Timer2.SetEnabled(false);
                h->world.RoundIntro = false;
            }
    }
    bool AllInGame() {
        for (Harness& h : games)
            if (h->Scene != "Game") return false;
        return true;
    }
    // Three machines in round 1 of a game of `rounds` rounds.
    void StartThree(uint8_t rounds = 2) {
        Harness& a = Host("Alice");
        Harness& b = Join("Bob");
        Harness& c = Join("Carol");
        ASSERT_TRUE(Pump([&] {
            for (Harness& h : games)
                if (h->DXPlay1->Players().Count() != 3 || !h->world.PlayerFishAt(2)) return false;
            return true;
        }));
        a->world.RoundCount = rounds;
        for (Harness* h : {&a, &b, &c})
            Ready(*h);
        ASSERT_TRUE(Pump([&] { return FishOf(a, c)->LobbyState == 1 && FishOf(a, b)->LobbyState == 1; }));
        a->StartGame();
        ASSERT_TRUE(Pump([&] { return AllInGame(); }));
        EndIntros();
    }
};

TEST_F(NetGame, ThreeMachinesPlayOneSea) {
    StartThree();
    Harness& a = games[0];
    Harness& b = games[1];
    Harness& c = games[2];
    for (TForm1* h : {&a.form(), &b.form(), &c.form()}) {
        SCOPED_TRACE(h->world.LocalFish()->PlayerName);
        EXPECT_EQ(h->world.BackgroundVariant, a->world.BackgroundVariant);
        EXPECT_EQ(h->world.RoundsLeft, 2);
        EXPECT_EQ(h->world.Level, 1);
        EXPECT_TRUE(h->world.ResultsTable);
        EXPECT_EQ(FishOf(*h, a.form())->PlayerName, "Alice");
        EXPECT_EQ(FishOf(*h, c.form())->LobbyState, 2);
    }

    // Positions: Bob swims; both others see his fish where his own machine has it.
    for (int i = 0; i < 20; ++i) {
        b->NudgeLocalFish(1, 1);
        b.frames(1);
    }
    TPlayer& bob = *b->world.LocalFish();
    ASSERT_TRUE(Pump([&] { return FishOf(a, b)->ReceivedX == bob.X && FishOf(c, b)->ReceivedX == bob.X; }));
    // Drawn there once the last position has settled.
    for (Harness* h : {&a, &c}) {
        h->clock().Advance(1000);
        FishOf(*h, b)->Step(1);
        EXPECT_EQ(FishOf(*h, b)->X, bob.X);
        EXPECT_EQ(FishOf(*h, b)->Y, bob.Y);
    }
    EXPECT_TRUE(FishOf(a, b)->FacingRight);
    c.frames(1);
    c.save_png(::testing::TempDir() + "net_round.png");

    // Spawns: only the host draws them; the others copy its fish and hazards.
    TFish* fish = AddFish(a.form(), 0, 0, 0);
    TObj* hazard = AddHazard(a.form(), 0, 0, 0);
    ASSERT_TRUE(Pump([&] {
        return b->world.FishTable[1] && b->world.HazardTable[1] && c->world.FishTable[1] &&
               c->world.HazardTable[1];
    }));
    for (TForm1* h : {&b.form(), &c.form()}) {
        EXPECT_EQ(h->world.FishTable[1]->Kind, fish->Kind);
        EXPECT_EQ(h->world.FishTable[1]->Y, fish->Y);
        EXPECT_EQ(h->world.FishTable[1]->Speed, fish->Speed);
        EXPECT_EQ(h->world.HazardTable[1]->Kind, hazard->Kind);
    }

    // A frag: Alice, bigger, swallows Bob. Only Bob's machine takes its own
    // fish for the victim; Carol sees Bob's fish go into Alice's mouth.
    TPlayer& alice = *a->world.LocalFish();
    TPlayer& bobOnA = *FishOf(a, b);
    alice.SizeDivisor = 3;
    alice.X = bobOnA.X;
    alice.Y = bobOnA.Y;
    bool stop = false;
    alice.Collide(&bobOnA, stop);
    EXPECT_EQ(alice.Frags, 1);
    ASSERT_TRUE(Pump([&] { return bob.BeingEaten && FishOf(c, b)->BeingEaten; }));
    EXPECT_FALSE(c->world.LocalFish()->BeingEaten);
    EXPECT_FALSE(a->world.LocalFish()->BeingEaten);
    EXPECT_EQ(bob.EatenBy, b->DXPlay1->Players().IndexOf(a->DXPlay1->LocalPlayer()->Id));
    EXPECT_TRUE(FishOf(c, a)->Eating);

    // Growth: Carol grows; the others see her size and her star.
    TPlayer& carol = *c->world.LocalFish();
    GrowByHazard(c.form(), carol);
    ASSERT_TRUE(Pump([&] { return FishOf(a, c)->SizeDivisor == 6 && FishOf(b, c)->SizeDivisor == 6; }));
    EXPECT_EQ(FishOf(a, c)->StarTag, "*");

    // Carol wins round 1 by growth: everyone is in round 2, Carol one round up.
    c->EndRound(5);
    ASSERT_TRUE(Pump([&] { return a->world.Level == 2 && b->world.Level == 2; }));
    for (TForm1* h : {&a.form(), &b.form(), &c.form()}) {
        EXPECT_EQ(h->world.RoundsLeft, 1);
        EXPECT_EQ(FishOf(*h, c.form())->RoundsWon, 1);
        EXPECT_EQ(FishOf(*h, c.form())->SizeDivisor, 7); // the round starts everyone small
    }
    EndIntros();

    // Bob wins the last round: the results show everywhere, with every
    // player's rounds, frags and score, most rounds first, then frags, then points.
    b->world.LocalFish()->Score = int32_t(HeldScore(70));
    b->EndRound(5);
    ASSERT_TRUE(Pump([&] {
        for (Harness& h : games)
            if (!h->Timer2.Enabled() || !h->world.ResultsTable->Visible) return false;
        return PlainScoreOf(*FishOf(c, b)) == 70 && FishOf(c, a)->Frags == 1 && FishOf(b, a)->Frags == 1;
    }));
    for (TForm1* h : {&a.form(), &c.form()})
        EXPECT_EQ(h->world.RoundWinner, h->DXPlay1->Players().IndexOf(b->DXPlay1->LocalPlayer()->Id));
    c.frames(1);
    ASSERT_EQ(c->results.size(), 3u);
    EXPECT_EQ(c->results[0].name, "Bob") << "one round and the most points";
    EXPECT_EQ(c->results[1].name, "Carol") << "one round";
    EXPECT_EQ(c->results[2].name, "Alice") << "no round, one frag";
    EXPECT_EQ(c->results[2].frags, 1);
    EXPECT_EQ(VerdictOf(c->results).names, std::vector<std::string>{"Bob"});
    c.save_png(::testing::TempDir() + "net_results.png");

    // Everybody leaves from the results and lands on the main menu.
    for (Harness* h : {&b, &c, &a}) {
        h->key_up(vk::Escape);
        EXPECT_EQ((*h)->Scene, "Menu");
        EXPECT_FALSE((*h)->DXPlay1->IsOpen());
    }
    for (Harness& h : games) {
        h.frames(2);
        EXPECT_EQ(h->world.LocalFish(), nullptr);
    }
}

// Between frames the loop sleeps in the window's wait; a message coming in
// ends that sleep with no key pressed or timer due.
TEST_F(NetGame, AMessageWakesTheLoopsWait) {
    Harness& a = Host("Alice");
    Harness& b = Join("Bob");
    ASSERT_TRUE(Pump([&] { return a->DXPlay1->Players().Count() == 2 && a->world.PlayerFishAt(1); }));
    ASSERT_EQ(a->DXPlay1->EventsWaiting(), 0u);
    std::thread sender([&] {
        // Once Alice is asleep, or about to be: either way her wait must end.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Ready(b);
    });
    const auto start = std::chrono::steady_clock::now();
    a.display().WaitEvent(120'000);
    const auto slept = std::chrono::steady_clock::now() - start;
    sender.join();
    EXPECT_LT(slept, std::chrono::seconds(60));
    // And the loop's next pass takes the message.
    ASSERT_TRUE(Pump([&] { return a->world.PlayerFishAt(1)->LobbyState == 1; }));
}

TEST_F(NetGame, AClientLeavingKeepsEveryFishWithItsPlayer) {
    StartThree();
    Harness& a = games[0];
    Harness& b = games[1];
    Harness& c = games[2];
    // Bob leaves the game for good; his fish goes on every other machine.
    b.key_up(vk::Escape);
    b->AnswerExitGame(true);
    EXPECT_EQ(b->Scene, "Menu");
    ASSERT_TRUE(
        Pump([&] { return a->DXPlay1->Players().Count() == 2 && c->DXPlay1->Players().Count() == 2; }));
    for (Harness* h : {&a, &c}) {
        EXPECT_EQ((*h)->world.LocalIndex, 0);
        EXPECT_EQ((*h)->world.LocalFish()->PlayerId, (*h)->DXPlay1->LocalPlayer()->Id);
        ASSERT_TRUE((*h)->world.PlayerFishAt(1));
        EXPECT_EQ((*h)->world.PlayerFishAt(1)->PlayerId, (*h)->DXPlay1->Players()[1].Id);
        EXPECT_EQ((*h)->world.PlayerFishAt(2), nullptr);
    }
    // Carol's moves still land on Carol's fish at Alice's.
    for (int i = 0; i < 10; ++i) {
        c->NudgeLocalFish(-1, 0);
        c.frames(1);
    }
    ASSERT_TRUE(Pump([&] { return FishOf(a, c)->ReceivedX == c->world.LocalFish()->X; }));
    EXPECT_EQ(a->world.LocalFish()->X, a->world.LocalFish()->LastX); // Alice's own fish untouched
}

TEST_F(NetGame, TheHostsLeaveEndsTheRoundForAllThenTheGame) {
    StartThree();
    Harness& a = games[0];
    Harness& b = games[1];
    Harness& c = games[2];
    // Escape on the host ends the round for everyone; nobody won it.
    a.key_up(vk::Escape);
    EXPECT_EQ(a->Scene, "Game");
    ASSERT_TRUE(Pump([&] {
        for (Harness& h : games)
            if (!h->world.ResultsTable->Visible || !h->Timer2.Enabled()) return false;
        return true;
    }));
    for (TForm1* h : {&a.form(), &b.form(), &c.form()})
        EXPECT_EQ(h->world.RoundWinner, 255);
    // A second leave, from the results, takes the host out of the session;
    // the others stay on their results, and the next host leaves as easily.
    a.key_up(vk::Escape);
    EXPECT_EQ(a->Scene, "Menu");
    ASSERT_TRUE(Pump([&] { return b->DXPlay1->IsHost() && c->DXPlay1->Players().Count() == 2; }));
    EXPECT_TRUE(c->world.ResultsTable->Visible);
    b.key_up(vk::Escape);
    EXPECT_EQ(b->Scene, "Menu");
    ASSERT_TRUE(Pump([&] { return c->DXPlay1->Players().Count() == 1; }));
    c.click(380, 400);
    c.frames(1);
    EXPECT_EQ(c->Scene, "Menu");
}

TEST_F(NetGame, TheHostLeavesWhileTheOthersAreStillTalking) {
    StartThree();
    Harness& a = games[0];
    Harness& b = games[1];
    Harness& c = games[2];
    // Everyone keeps swimming and growing while the host ends the round, a
    // client wins one at the same moment and another leaves for good: the
    // host's machine takes whatever is still on its way in any order.
    const auto talk = [&] {
        for (Harness* h : {&b, &c}) {
            if ((*h)->Scene != "Game") continue;
            if (TPlayer* own = (*h)->world.LocalFish()) {
                (*h)->NudgeLocalFish(1, 1);
                GrowByHazard(h->form(), *own);
            }
            h->frames(1);
        }
    };
    for (int i = 0; i < 5; ++i)
        talk();
    c->EndRound(5);
    a.key_up(vk::Escape);
    b.key_up(vk::Escape);
    b->AnswerExitGame(true);
    for (int i = 0; i < 20; ++i) {
        talk();
        a.frames(1);
    }
    // A round won on the way may have started the next one's intro here;
    // the host still gets out, and what the others send meanwhile is dropped.
    for (int i = 0; i < 2000 && a->Scene != "Menu"; ++i) {
        if (!a->world.RoundIntro) a.key_up(vk::Escape);
        talk();
        a.frames(1);
    }
    EXPECT_EQ(a->Scene, "Menu");
    EXPECT_FALSE(a->DXPlay1->IsOpen());
    for (int i = 0; i < 20; ++i) {
        talk();
        a.frames(1);
    }
    for (int i = 0; i < SeaState::kPlayerSlots; ++i)
        EXPECT_EQ(a->world.PlayerFishAt(i), nullptr);
    ASSERT_TRUE(Pump([&] { return c->DXPlay1->IsHost() && c->DXPlay1->Players().Count() == 1; }));
}

TEST_F(NetGame, AClientLostAsTheHostEndsTheRound) {
    StartThree();
    Harness& a = games[0];
    Harness& b = games[1];
    Harness& c = games[2];
    for (int i = 0; i < 5; ++i) {
        c->NudgeLocalFish(1, 1);
        GrowByHazard(c.form(), *c->world.LocalFish());
        c.frames(1);
    }
    c->DXPlay1->DropLine();
    a.key_up(vk::Escape);
    ASSERT_TRUE(Pump([&] { return a->DXPlay1->Players().Count() == 2 && !c->DXPlay1->IsOpen(); }));
    for (int i = 0; i < 10; ++i) {
        b->NudgeLocalFish(1, 1);
        b.frames(1);
        a.frames(1);
    }
    // The results show; the host's next leave ends its game.
    EXPECT_TRUE(a->Timer2.Enabled());
    EXPECT_TRUE(a->world.ResultsTable->Visible);
    a.frames(1);
    a.key_up(vk::Escape);
    EXPECT_EQ(a->Scene, "Menu");
    ASSERT_TRUE(Pump([&] { return b->DXPlay1->IsHost() && b->DXPlay1->Players().Count() == 1; }));
    b.key_up(vk::Escape);
    EXPECT_EQ(b->Scene, "Menu");
}

TEST_F(NetGame, TheSessionOutlivesItsHost) {
    StartThree();
    Harness& b = games[1];
    Harness& c = games[2];
    // The host's machine goes away in the middle of the round.
    games[0]->DXPlay1->CloseSession();
    ASSERT_TRUE(Pump([&] { return b->DXPlay1->IsHost() && c->DXPlay1->Players().Count() == 2; }));
    EXPECT_EQ(c->world.PlayerFishAt(1)->PlayerId, b->DXPlay1->LocalPlayer()->Id);
    // The new host draws the sea life now, and the other gets it.
    AddFish(b.form(), 0, 0, 0);
    ASSERT_TRUE(Pump([&] { return c->world.FishCount == 1; }));
    EXPECT_EQ(c->world.FishTable[1]->Kind, b->world.FishTable[1]->Kind);
}

TEST_F(NetGame, ALostSessionReturnsToTheMenusWithNothingBroken) {
    StartThree();
    Harness& c = games[2];
    // Carol's line goes dead in the middle of the round.
    c->DXPlay1->DropLine();
    ASSERT_TRUE(Pump([&] { return !c.shell().boxes.empty(); }));
    EXPECT_EQ(c.shell().boxes.back().text, "Session Lost!");
    EXPECT_EQ(c->Scene, "Menu");
    EXPECT_FALSE(c->DXPlay1->IsOpen());
    EXPECT_TRUE(c->world.SinglePlayer);
    c.frames(2);
    for (int i = 0; i < SeaState::kPlayerSlots; ++i)
        EXPECT_EQ(c->world.PlayerFishAt(i), nullptr);
    // The others go on without Carol.
    ASSERT_TRUE(Pump([&] { return games[0]->DXPlay1->Players().Count() == 2; }));
    EXPECT_EQ(games[0]->world.PlayerFishAt(2), nullptr);
    // And Carol can play again at once.
    c->StartGame();
    EXPECT_EQ(c->Scene, "Game");
    c.frames(3);
    EXPECT_TRUE(c->world.LocalFish());
}

// ---------------------------------------------------------------- crossings

uint32_t IdOf(Harness& h) {
    return h->DXPlay1->LocalPlayer()->Id;
}

// What one machine shows of the round, by player identifiers so machines
// can be compared: the round, whether the results are up, their winner, and
// every player's rounds won.
struct Outcome {
    uint16_t round = 0;
    bool over = false;
    uint32_t winner = 0; // 0: nobody
    std::vector<std::pair<uint32_t, int>> roundsWon;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "round " << o.round << (o.over ? " over" : "") << ", winner " << o.winner << ", rounds won:";
    for (const auto& [id, n] : o.roundsWon)
        out << " " << id << "=" << n;
    return out;
}

Outcome OutcomeOn(Harness& h) {
    Outcome o;
    const SeaState& s = h->world;
    o.over = s.GameOver;
    o.round = s.GameOver ? s.FinalRound : s.Level;
    if (const TPlayer* w = s.PlayerFishAt(s.RoundWinner); s.GameOver && w) o.winner = w->PlayerId;
    for (const TDXPlayPlayer& p : h->DXPlay1->Players()) {
        const TPlayer* f = s.PlayerFishAt(h->DXPlay1->Players().IndexOf(p.Id));
        o.roundsWon.emplace_back(p.Id, f ? f->RoundsWon : -1);
    }
    std::sort(o.roundsWon.begin(), o.roundsWon.end());
    return o;
}

// Two messages cross: each machine is made to take the ends of a round in a
// chosen order, by holding some back until both ends were sent.
struct Crossing {
    const char* name;
    uint8_t rounds;
    // Which machine (0 Alice the host, 1 Bob, 2 Carol) holds which kind from whom.
    struct Hold {
        int on, kind, from;
    };
    std::vector<Hold> holds;
    // What the players do while the holds stand.
    std::function<void(Harness& a, Harness& b, Harness& c)> act;
    // Then every machine shows this (winner and credits by player: 0, 1, 2; -1 nobody).
    uint16_t round;
    bool over;
    int winner;
    std::array<int, 3> roundsWon;
};

void Win(Harness& h) {
    h->EndRound(5);
}
void HostEnds(Harness& a) {
    a.key_up(vk::Escape);
}

const Crossing kCrossings[] = {
    {"ARoundWonCrossesTheHostsEnd",
     3,
     {{0, msg::RoundWon, 1}, {1, msg::RoundOver, 0}, {2, msg::RoundOver, 0}},
     [](Harness& a, Harness& b, Harness&) {
         Win(b);
         HostEnds(a);
     },
     1,
     true,
     -1,
     {0, 0, 0}},
    {"TheHostsEndArrivesBeforeARoundWon",
     3,
     {{0, msg::RoundWon, 1}, {1, msg::RoundOver, 0}, {2, msg::RoundWon, 1}},
     [](Harness& a, Harness& b, Harness&) {
         Win(b);
         HostEnds(a);
     },
     1,
     true,
     -1,
     {0, 0, 0}},
    {"TwoPlayersWinTheSameRound",
     3,
     {{0, msg::RoundWon, 1}, {1, msg::RoundWon, 0}, {2, msg::RoundWon, 0}},
     [](Harness& a, Harness& b, Harness&) {
         Win(b);
         Win(a);
     },
     2,
     false,
     -2, // the one of the two with the lower identifier
     {-1, -1, 0}},
    {"TwoPlayersWinTheLastRound",
     1,
     {{1, msg::RoundOver, 2}, {2, msg::RoundOver, 1}},
     [](Harness&, Harness& b, Harness& c) {
         Win(b);
         Win(c);
     },
     1,
     true,
     -2,
     {0, -1, -1}},
    {"TheLastRoundWonCrossesTheHostsEnd",
     1,
     {{0, msg::RoundOver, 2}, {2, msg::RoundOver, 0}, {1, msg::RoundOver, 0}},
     [](Harness& a, Harness&, Harness& c) {
         Win(c);
         HostEnds(a);
     },
     1,
     true,
     -1,
     {0, 0, 0}},
};

TEST_F(NetGame, CrossingEndsOfARoundSettleTheSameOnEveryScreen) {
    for (const Crossing& x : kCrossings) {
        SCOPED_TRACE(x.name);
        games.clear();
        StartThree(x.rounds);
        std::array<Harness*, 3> g = {&games[0], &games[1], &games[2]};
        std::deque<MessageGate> gates;
        for (Harness* h : g)
            gates.emplace_back(h->form());
        for (const Crossing::Hold& hold : x.holds)
            gates[size_t(hold.on)].Hold(KindOf(uint8_t(hold.kind), IdOf(*g[size_t(hold.from)])));
        x.act(*g[0], *g[1], *g[2]);
        // Everything not held has arrived before the held messages come.
        ASSERT_TRUE(Pump([&] {
            for (const Crossing::Hold& hold : x.holds)
                if (gates[size_t(hold.on)].HeldCount() == 0) return false;
            return true;
        }));
        for (int i = 0; i < 30; ++i)
            Pump([] { return true; });
        for (MessageGate& gate : gates)
            gate.Release();

        // Where two claim one round, the lower identifier has it.
        std::vector<int> claimants;
        for (int i = 0; i < 3; ++i)
            if (x.roundsWon[size_t(i)] < 0) claimants.push_back(i);
        int lower = -1;
        if (claimants.size() == 2)
            lower =
                IdOf(*g[size_t(claimants[0])]) < IdOf(*g[size_t(claimants[1])]) ? claimants[0] : claimants[1];
        Outcome expected;
        expected.round = x.round;
        expected.over = x.over;
        const int winner = x.winner == -2 ? lower : x.winner;
        if (x.over && winner >= 0) expected.winner = IdOf(*g[size_t(winner)]);
        for (int i = 0; i < 3; ++i) {
            const int won = x.roundsWon[size_t(i)] < 0 ? (i == lower ? 1 : 0) : x.roundsWon[size_t(i)];
            expected.roundsWon.emplace_back(IdOf(*g[size_t(i)]), won);
        }
        std::sort(expected.roundsWon.begin(), expected.roundsWon.end());
        Pump([&] {
            return OutcomeOn(*g[0]) == expected && OutcomeOn(*g[1]) == expected &&
                   OutcomeOn(*g[2]) == expected;
        });
        for (Harness* h : g) {
            SCOPED_TRACE((*h)->world.LocalFish()->PlayerName);
            EXPECT_EQ(OutcomeOn(*h), expected);
            EXPECT_EQ((*h)->Scene, "Game");
            // Results up exactly when the game is over; no round runs under the panel.
            EXPECT_EQ((*h)->world.ResultsTable->Visible, x.over);
            EXPECT_EQ((*h)->Timer2.Enabled(), x.over || (*h)->world.RoundIntro);
        }
        gates.clear();
    }
}

TEST_F(NetGame, LateOrRepeatedMessagesChangeNothing) {
    StartThree(3);
    Harness& a = games[0];
    Harness& b = games[1];
    Harness& c = games[2];
    MessageGate onB(b.form());
    MessageGate onC(c.form());

    // Bob's growth in round 1 reaches Carol only once round 2 has begun.
    onC.Hold(KindOf(msg::FishGrew, IdOf(b)));
    GrowByHazard(b.form(), *b->world.LocalFish());
    ASSERT_TRUE(Pump([&] { return onC.HeldCount() == 1; }));
    a->EndRound(5);
    ASSERT_TRUE(Pump([&] { return b->world.Level == 2 && c->world.Level == 2; }));
    EXPECT_EQ(b->world.LocalFish()->GrowCount, 0);
    onC.Release();
    EXPECT_EQ(FishOf(c, b)->GrowCount, 0);
    EXPECT_EQ(FishOf(c, b)->SizeDivisor, 7);
    // His five real growths of this round make him full size here, and no more.
    EndIntros();
    for (int i = 0; i < 5; ++i)
        GrowByHazard(b.form(), *b->world.LocalFish());
    ASSERT_TRUE(Pump([&] { return FishOf(c, b)->GrowCount == 5; }));
    EXPECT_EQ(FishOf(c, b)->SizeDivisor, b->world.LocalFish()->SizeDivisor);
    EXPECT_FALSE(c->world.RoundDone);

    // Alice swallows Carol, and Carol's machine hears of it twice.
    onC.Duplicate(KindOf(msg::FishEaten, IdOf(a)));
    TPlayer& alice = *a->world.LocalFish();
    TPlayer& carolOnA = *FishOf(a, c);
    alice.SizeDivisor = 3;
    alice.X = carolOnA.X;
    alice.Y = carolOnA.Y;
    bool stop = false;
    alice.Collide(&carolOnA, stop);
    TPlayer& carol = *c->world.LocalFish();
    ASSERT_TRUE(Pump([&] { return carol.BeingEaten && FishOf(b, c)->BeingEaten; }));
    EXPECT_EQ(carol.SizeAtDeath, 7);
    for (int i = 0; i < 4; ++i)
        c.frames(1);
    EXPECT_FALSE(carol.BeingEaten);
    EXPECT_EQ(carol.SizeDivisor, 7);

    // The host ends the game. Before any score reply comes, each machine's
    // results already show its own score and the frags it saw.
    onC.Hold(KindOf(msg::ScoreReply));
    onB.Hold(KindOf(msg::ScoreReply));
    carol.Score = int32_t(HeldScore(40));
    a.key_up(vk::Escape);
    ASSERT_TRUE(Pump([&] { return c->world.GameOver && b->world.GameOver; }));
    c.frames(1);
    b.frames(1);
    for (Harness* h : {&b, &c}) {
        ASSERT_EQ((*h)->results.size(), 3u);
        EXPECT_EQ((*h)->results[0].name, "Alice");
        EXPECT_EQ((*h)->results[0].frags, 1);
    }
    const auto row = [](Harness& h, const std::string& name) {
        for (const ResultsRow& r : h->results)
            if (r.name == name) return r;
        return ResultsRow{};
    };
    EXPECT_EQ(row(c, "Carol").score, 40u);
    EXPECT_EQ(row(b, "Bob").roundsWon, 0);
    EXPECT_EQ(row(b, "Alice").roundsWon, 1);
}

TEST_F(NetGame, TheHostAloneSeesItsOwnResults) {
    Harness& a = Host("Alice");
    Ready(a);
    a->StartGame();
    ASSERT_EQ(a->Scene, "Game");
    EndIntros();
    a.frames(2);
    TPlayer& alice = *a->world.LocalFish();
    alice.Score = int32_t(HeldScore(70));
    alice.Frags = 4;
    a.key_up(vk::Escape);
    a.frames(1);
    ASSERT_TRUE(a->world.ResultsTable->Visible);
    ASSERT_EQ(a->results.size(), 1u);
    EXPECT_EQ(a->results[0].score, 70u);
    EXPECT_EQ(a->results[0].frags, 4);
}

TEST_F(NetGame, AClientsLeaveQuestionChangesNothingTheRoundShows) {
    StartThree();
    Harness& a = games[0];
    Harness& b = games[1];
    // Alice swims up and left, out from under where the question shows, and stops.
    for (int i = 0; i < 15; ++i) {
        a->NudgeLocalFish(-1, -1);
        a.frames(1);
    }
    for (int i = 0; i < 60; ++i)
        a.frames(1);
    ASSERT_GT(a->world.LocalFish()->X, 100);
    ASSERT_LT(a->world.LocalFish()->Y, 220);
    TPlayer& alice = *a->world.LocalFish();
    ASSERT_TRUE(Pump([&] { return FishOf(b, a)->ReceivedX == alice.X; }));
    for (int i = 0; i < 30; ++i)
        b.frames(1);
    ASSERT_EQ(FishOf(b, a)->X, alice.X);
    ASSERT_EQ(FishOf(b, a)->Y, alice.Y);
    TFish* fish = AddFish(a.form(), 0, 0, 0);
    ASSERT_TRUE(Pump([&] { return b->world.FishTable[1] != nullptr; }));
    TFish& fishOnB = *b->world.FishTable[1].get();
    ASSERT_EQ(fishOnB.Speed, fish->Speed);

    // What Bob's screen shows of the HUD band and of Alice's fish.
    const auto capture = [&](int x0, int y0, int w, int h) {
        std::vector<uint32_t> px;
        for (int y = std::max(0, y0); y < std::min(600, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(800, x0 + w); ++x)
                px.push_back(b.pixel(x, y));
        return px;
    };
    const TPlayer& aliceOnB = *FishOf(b, a);
    const int fw = aliceOnB.Width / aliceOnB.SizeDivisor, fh = aliceOnB.Height / aliceOnB.SizeDivisor;
    b.frames(1);
    const auto band = capture(0, 0, 800, 62);
    const auto aliceShown = capture(aliceOnB.X, aliceOnB.Y, fw, fh);
    const int fishX = fishOnB.X;

    b.key_up(vk::Escape);
    ASSERT_EQ(b->Scene, "ExitGame?");
    EXPECT_FALSE(b->Timer2.Enabled()) << "nothing is held still for the question";
    b.frames(1);
    EXPECT_EQ(capture(0, 0, 800, 62), band) << "the multiplayer HUD stays";
    EXPECT_EQ(capture(aliceOnB.X, aliceOnB.Y, fw, fh), aliceShown) << "the others' fish stay";
    // The sea goes on as on the host's screen, and Alice's moves still show.
    for (int i = 0; i < 10; ++i) {
        a->NudgeLocalFish(1, 0);
        a.frames(1);
        b.frames(1);
    }
    EXPECT_EQ(fishOnB.X, fishX + 11 * fishOnB.Speed);
    for (int i = 0; i < 60; ++i)
        a.frames(1);
    ASSERT_TRUE(Pump([&] { return FishOf(b, a)->ReceivedX == alice.X; }));
    // Drawn there once the last position has settled.
    b.clock().Advance(1000);
    b.frames(1);
    EXPECT_EQ(FishOf(b, a)->X, alice.X);

    // "НЕТ": back in the round as it is, and nothing told to the others.
    b.key_up(vk::Escape);
    EXPECT_EQ(b->Scene, "Game");
    EXPECT_FALSE(b->Timer2.Enabled());
    EXPECT_FALSE(b->world.PauseFlag);
}

TEST_F(NetGame, AFishAtTheRightEdgeIsWhereItsOwnScreenHasIt) {
    StartThree();
    Harness& a = games[0];
    Harness& b = games[1];
    Harness& c = games[2];
    // Colours as the room settles them: each player's own, on every screen.
    for (Harness* who : {&a, &b, &c})
        for (Harness* on : {&a, &b, &c}) {
            TPlayer* f = FishOf(*on, *who);
            f->Colour = (*who)->world.LocalFish()->Colour;
            f->Face(true);
        }
    // Bob holds Right from a few places until his fish stops at the edge,
    // where his own screen rounds it to the pixel.
    TPlayer& bob = *b->world.LocalFish();
    for (int start = 600; start < 606; ++start) {
        SCOPED_TRACE(start);
        bob.X = start;
        bob.SpeedX = 0;
        for (int i = 0; i < 60; ++i) {
            b->NudgeLocalFish(1, 0);
            b.frames(1);
        }
        ASSERT_GT(bob.X, 700);
        ASSERT_TRUE(
            Pump([&] { return FishOf(a, b)->ReceivedX == bob.X && FishOf(c, b)->ReceivedX == bob.X; }));
        for (Harness* on : {&a, &c}) {
            // Drawn there once the last position has settled.
            on->clock().Advance(1000);
            FishOf(*on, b)->Step(1);
            const TPlayer& mirror = *FishOf(*on, b);
            EXPECT_EQ(mirror.X, bob.X);
            EXPECT_LE(mirror.X + double(mirror.Width) / mirror.SizeDivisor, 801.0);
        }
    }
}

} // namespace
} // namespace vv::test
