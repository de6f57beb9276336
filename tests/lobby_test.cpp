// The multiplayer lobby with several games in one process on loopback:
// listing, creating, joining by row, the room's items, the join's wait for
// the earliest player, and the hints of refused actions.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <set>

#include "net/game_message.h"
#include "platform/cp1251.h"
#include "platform/keys.h"
#include "support/lobby_fixture.h"
#include "ui/lobby_input.h"
#include "ui/lobby_text.h"
#include "ui/results_table.h"
#include "ui/scenes.h"
#include "world/player.h"

namespace vv::test {
namespace {

namespace at = lobby_at;

// A join's wait moves the waiting game's clock on by this much per pass.
constexpr uint64_t kWaitPassMs = 20;

class LobbyTest : public ::testing::Test {
  protected:
    LobbyNet net;

    Harness& Add(const std::string& player, const std::string& session = "GAME") {
        // The game's clock is virtual: the wait's passes move it, as real
        // time would.
        auto self = std::make_shared<Harness*>(nullptr);
        Harness& h = net.Add(player, session, [self] {
            if (*self) (*self)->clock().Advance(kWaitPassMs);
        });
        *self = &h;
        return h;
    }
    // The main menu opens on the lobby's item: Enter opens the game list.
    void OpenLobby(Harness& h) {
        ASSERT_EQ(h->Scene, scene::Menu);
        ASSERT_EQ(h->menu.SelectedItem, 7);
        net.WhileOthersRun(h, [&] { h.key_up(vk::Return); });
        ASSERT_EQ(h->Scene, scene::MP);
    }
    void Host(Harness& h) {
        OpenLobby(h);
        h.click(at::CreateX, at::CreateY);
        ASSERT_EQ(h->Scene, scene::MP2);
        ASSERT_TRUE(h->DXPlay1->IsHost());
    }
    void Join(Harness& h, int row = 0) {
        OpenLobby(h);
        if (row != 0) h.click(at::RowX, at::RowY(row));
        ASSERT_EQ(h->lobby.SelectedRow, row);
        net.WhileOthersRun(h, [&] { h.click(at::JoinX, at::JoinY); });
    }
    // Runs everyone until each of `games` counts `n` players.
    void AllSee(std::initializer_list<Harness*> games, int n) {
        ASSERT_TRUE(net.RunUntil([&] {
            for (Harness* g : games)
                if ((*g)->DXPlay1->Players().Count() != n) return false;
            return true;
        }));
    }
    static bool IsReady(Harness& h, int index) {
        const TPlayer* f = h->world.PlayerFishAt(index);
        return f && f->LobbyState != 0;
    }
};

TEST_F(LobbyTest, AHostedSessionIsListedJoinedAndLeft) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");

    OpenLobby(alice);
    EXPECT_EQ(alice->lobby.SelectedRow, LobbyState::kNoRow) << "no session on the network yet";
    EXPECT_EQ(alice->lobby.Hint, 1);
    EXPECT_FALSE(alice->world.SinglePlayer);
    alice.click(at::CreateX, at::CreateY);
    ASSERT_EQ(alice->Scene, scene::MP2);
    ASSERT_NE(alice->world.LocalFish(), nullptr);
    EXPECT_EQ(alice->world.RoundCount, 5);
    EXPECT_EQ(alice->lobby.Hint, 1);
    EXPECT_EQ(alice->menu.SelectedItem, 2) << "Ready is selected on entry";

    OpenLobby(bob);
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    EXPECT_EQ(bob->lobby.GameTable[0].View(), "GAME");
    EXPECT_EQ(bob->lobby.SelectedRow, 0);

    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(bob->Scene, scene::MP2);
    ASSERT_EQ(bob->DXPlay1->Players().Count(), 2);
    EXPECT_FALSE(bob->DXPlay1->IsHost());
    EXPECT_EQ(bob->world.LocalIndex, 0);
    const TPlayer* first = bob->world.PlayerFishAt(1);
    ASSERT_NE(first, nullptr) << "the players already there get their fish from the list";
    EXPECT_EQ(first->PlayerId, bob->DXPlay1->Players()[1].Id);
    AllSee({&alice, &bob}, 2);

    const LobbyTextView room = bob->LobbyView();
    ASSERT_EQ(room.players.size(), 2u);
    EXPECT_EQ(room.players[0].name, "Bob");
    EXPECT_EQ(room.players[1].name, "Alice");

    // Back leaves the session and lists afresh.
    net.WhileOthersRun(bob, [&] { bob.click(at::BackX, at::BackY); });
    EXPECT_EQ(bob->Scene, scene::MP);
    EXPECT_FALSE(bob->DXPlay1->IsOpen());
    EXPECT_EQ(bob->world.PlayerFishAt(1), nullptr);
    EXPECT_EQ(bob->LobbySessionCount(), 1);
    AllSee({&alice}, 1);

    // Escape from the list returns to the main menu on the lobby's item.
    bob.key_up(vk::Escape);
    EXPECT_EQ(bob->Scene, scene::Menu);
    EXPECT_EQ(bob->menu.SelectedItem, 7);
}

TEST_F(LobbyTest, AJoinTakesTheChosenRowNotTheFirstSessionOfThatName) {
    Harness& alice = Add("Alice");
    Harness& carol = Add("Carol");
    Harness& bob = Add("Bob");
    Host(alice);
    Host(carol);

    OpenLobby(bob);
    ASSERT_EQ(bob->LobbySessionCount(), 2);
    EXPECT_EQ(bob->lobby.GameTable[0].View(), "GAME");
    EXPECT_EQ(bob->lobby.GameTable[1].View(), "GAME");
    const uint16_t port = bob->DXPlay1->SessionNames()[1].HostPort;
    const std::string expected = port == alice->DXPlay1->SessionPort() ? "Alice" : "Carol";

    bob.click(at::RowX, at::RowY(1));
    EXPECT_EQ(bob->lobby.SelectedRow, 1);
    EXPECT_EQ(bob->lobby.Hint, 11);
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(bob->Scene, scene::MP2);
    EXPECT_EQ(bob->DXPlay1->Players()[1].Name, expected);
}

TEST_F(LobbyTest, RefusedActionsSayWhatIsMissing) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");

    // Nothing listed: join says to pick a game.
    OpenLobby(bob);
    bob.click(at::JoinX, at::JoinY);
    EXPECT_EQ(bob->lobby.Hint, 9);
    EXPECT_EQ(bob->Scene, scene::MP);

    struct Case {
        const char* what;
        const char* session;
        const char* player;
    };
    for (const Case c : {Case{"no player name", "GAME", ""}, Case{"no session name", "", "Alice"}}) {
        SCOPED_TRACE(c.what);
        alice->Settings.SessionName.Assign(c.session);
        alice->Settings.NetPlayerName.Assign(c.player);
        if (alice->Scene != scene::MP) OpenLobby(alice);
        alice->lobby.Hint = 1;
        alice.click(at::CreateX, at::CreateY);
        EXPECT_EQ(alice->lobby.Hint, 10);
        EXPECT_EQ(alice->Scene, scene::MP);
        EXPECT_FALSE(alice->DXPlay1->IsOpen());
    }

    // Typed into the fields: a click starts the typing, Enter ends it.
    alice.click(at::SessionFieldX, at::SessionFieldY);
    EXPECT_TRUE(alice->text.EditSessionName);
    alice.type("Юг");
    alice.key_up(vk::Return);
    EXPECT_FALSE(alice->text.EditSessionName);
    EXPECT_EQ(alice->Settings.SessionName, Utf8ToCp1251("Юг"));
    alice.click(at::CreateX, at::CreateY);
    ASSERT_EQ(alice->Scene, scene::MP2);

    // A listed session but no player name: join says what is missing.
    bob->Settings.NetPlayerName.Clear();
    net.WhileOthersRun(bob, [&] { bob.click(at::RefreshX, at::RefreshY); });
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    EXPECT_EQ(bob->DXPlay1->SessionNames()[0].Name, Utf8ToCp1251("Юг"));
    bob.click(at::JoinX, at::JoinY);
    EXPECT_EQ(bob->lobby.Hint, 9);
    EXPECT_FALSE(bob->DXPlay1->IsOpen());
}

TEST_F(LobbyTest, OnlyTheHostSetsTheRoundsAndStarts) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");
    Host(alice);
    Join(bob);
    ASSERT_EQ(bob->Scene, scene::MP2);
    AllSee({&alice, &bob}, 2);

    // A client's clicks on the round count and on Start change nothing.
    const uint8_t clientRounds = bob->world.RoundCount;
    bob.click(at::RoundsX, at::RoundsY);
    EXPECT_FALSE(bob->text.EditRounds);
    bob.key_up('9');
    EXPECT_EQ(bob->lobby.Hint, kHintHostSetsRounds) << "the client is told whose the count is";
    bob.mouse_move(at::ReadyX, at::ReadyY);
    bob.mouse_move(at::RoundsX, at::RoundsY);
    EXPECT_EQ(bob->lobby.Hint, kHintHostSetsRounds) << "and is not offered it as a field";
    bob.click(at::ReadyX, at::ReadyY); // ready, so only the host's role is missing
    bob.click(at::StartX, at::StartY);
    EXPECT_EQ(bob->Scene, scene::MP2);
    EXPECT_EQ(bob->lobby.Hint, kHintOnlyHostStarts);
    EXPECT_EQ(bob->world.RoundCount, clientRounds);
    EXPECT_EQ(bob->Settings.Rounds.View(), "5");

    // The host: 1 is no game, 12 is.
    alice.click(at::RoundsX, at::RoundsY);
    ASSERT_TRUE(alice->text.EditRounds);
    EXPECT_EQ(alice->lobby.Hint, 2);
    alice.key_up(vk::Back);
    alice.key_up('1');
    alice.click(at::RoundsX, at::RoundsY);
    EXPECT_FALSE(alice->text.EditRounds);
    EXPECT_EQ(alice->Settings.Rounds.View(), "5");
    EXPECT_EQ(alice->world.RoundCount, 5);
    alice.key_up(vk::Up); // away and back by keys
    ASSERT_EQ(alice->menu.SelectedItem, 2);
    EXPECT_EQ(alice->lobby.Hint, 1);
    alice.key_up(vk::Down);
    ASSERT_EQ(alice->menu.SelectedItem, 3);
    EXPECT_EQ(alice->lobby.Hint, 2);
    alice.key_up(vk::Return);
    ASSERT_TRUE(alice->text.EditRounds);
    for (int key : {vk::Back, int('1'), vk::Numpad0 + 2})
        alice.key_up(key);
    alice.key_up(vk::Return);
    EXPECT_EQ(alice->Settings.Rounds.View(), "12");
    EXPECT_EQ(alice->world.RoundCount, 12);

    // The host's Start with its own player not ready leaves everyone here, and says why.
    alice.click(at::StartX, at::StartY);
    EXPECT_EQ(alice->Scene, scene::MP2);
    EXPECT_EQ(alice->lobby.Hint, kHintNotAllReady);

    net.RunUntil([&] { return bob->world.RoundCount == 12; });
    EXPECT_EQ(bob->world.RoundCount, 12) << "a client hears of the host's new count";
    EXPECT_EQ(bob->LobbyView().rounds, "12");
}

TEST_F(LobbyTest, ReadyIsToggledAndEveryoneSeesIt) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");
    Host(alice);
    Join(bob);
    AllSee({&alice, &bob}, 2);

    alice.click(at::ReadyX, at::ReadyY);
    EXPECT_EQ(alice->world.LocalFish()->LobbyState, 1);
    alice.key_up(vk::Return); // Ready is still selected
    EXPECT_EQ(alice->world.LocalFish()->LobbyState, 0);
    alice.key_up(vk::Space);
    EXPECT_EQ(alice->world.LocalFish()->LobbyState, 1);

    ASSERT_TRUE(net.RunUntil([&] { return IsReady(bob, 1); }));
    EXPECT_EQ(bob->LobbyView().players[1].lobbyState, 1);
}

TEST_F(LobbyTest, TheHostStartsOnceEveryoneIsReady) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");
    Harness& carol = Add("Carol");
    Host(alice);
    Join(bob);
    Join(carol);
    AllSee({&alice, &bob, &carol}, 3);

    alice.click(at::ReadyX, at::ReadyY);
    bob.click(at::ReadyX, at::ReadyY);
    ASSERT_TRUE(net.RunUntil([&] { return IsReady(alice, 1); }));
    alice.click(at::StartX, at::StartY);
    EXPECT_EQ(alice->Scene, scene::MP2) << "Carol is not ready";

    carol.click(at::ReadyX, at::ReadyY);
    ASSERT_TRUE(net.RunUntil([&] { return IsReady(alice, 0) && IsReady(alice, 1) && IsReady(alice, 2); }));
    alice.click(at::StartX, at::StartY);
    EXPECT_EQ(alice->Scene, scene::Game);
    EXPECT_TRUE(net.RunUntil([&] { return bob->Scene == scene::Game && carol->Scene == scene::Game; }))
        << "the clients follow their host into the game";

    // The close box during the round asks, as Escape does (once the round's
    // caption is gone: Escape does nothing before).
    ASSERT_TRUE(net.RunUntil([&] { return !bob->Timer2.Enabled(); }));
    bob.close();
    EXPECT_FALSE(bob->Closed());
    EXPECT_EQ(bob->Scene, scene::ExitGame);

    // A listing shows the session in play, before anyone tries to join it.
    Harness& dave = Add("Dave");
    OpenLobby(dave);
    ASSERT_EQ(dave->LobbySessionCount(), 1);
    EXPECT_TRUE(dave->lobby.RowInGame[0]);
    EXPECT_EQ(dave->lobby.RowPlayers[0], 3);
    EXPECT_EQ(dave->lobby.RowMaxPlayers[0], 6);
    dave.click(at::JoinX, at::JoinY);
    EXPECT_EQ(dave->lobby.Hint, kHintInPlay);
    EXPECT_FALSE(dave->DXPlay1->IsOpen()) << "not even tried";
}

// A peer that is in a session but answers nobody, or answers as a game in play.
struct BarePeer {
    TDXPlay play;
    int asked = 0;

    BarePeer(LobbyNet& net, const std::string& session, std::optional<uint8_t> answer, int maxPlayers = 0) {
        play.MaxPlayers = maxPlayers;
        play.DiscoveryPort = net.DiscoveryPort();
        play.BroadcastAddresses = {"127.255.255.255"};
        play.TCPIPSetting.Port = FreeUdpPort();
        play.OnMessage = [this, answer](TCustomDXPlay& p, const TDXPlayPlayer&, const uint8_t* data,
                                        std::size_t size) {
            if (size != kGameMessageSize || data[0] != msg::AskLobby) return;
            ++asked;
            if (!answer) return;
            const auto reply = EncodeGameMessage({msg::LobbyReply, *answer, 0, 0});
            p.SendData(0, reply.data(), reply.size());
        };
        play.UseProvider(kTcpIpProvider);
        play.OpenSession(true, session, "Host");
        net.AddPeer(play);
    }
};

TEST_F(LobbyTest, AJoinWaitsFiveSecondsAtMostForASilentPlayer) {
    BarePeer silent(net, "QUIET", std::nullopt);
    bool noticeShown = true;
    int passes = 0;
    Harness* self = nullptr;
    Harness& bob = net.Add("Bob", "GAME", [&] {
        ++passes;
        // Time passes for the question only: the handshake before it runs on
        // the real clock, and on a busy machine takes more passes.
        if (self->form().DXPlay1->IsOpen()) self->clock().Advance(100);
        // The notice stays up for the whole wait: red in the middle of its line.
        bool red = false;
        for (int x = 330; x <= 470 && !red; ++x)
            for (int y = kWaitNoticeTop; y <= kWaitNoticeBottom && !red; ++y)
                red = (self->pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        noticeShown = noticeShown && red;
        if (passes == 1) {
            // The player presses Escape meanwhile, meant for the list.
            WindowEvent e;
            e.kind = WindowEvent::Kind::KeyUp;
            e.key = vk::Escape;
            self->post(e);
        }
    });
    self = &bob;

    OpenLobby(bob);
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    const uint64_t before = bob.clock().NowMs();
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });

    EXPECT_EQ(silent.asked, 1) << "the earliest player is asked, once";
    EXPECT_GE(bob.clock().NowMs() - before, LobbyState::kJoinAnswerMs);
    EXPECT_LT(bob.clock().NowMs() - before, LobbyState::kJoinAnswerMs + 200);
    EXPECT_GT(passes, 0);
    EXPECT_TRUE(noticeShown);
    // No answer is no refusal: the room opens, and the key meant for the list
    // was dropped rather than taken by the room.
    EXPECT_EQ(bob->Scene, scene::MP2);
    EXPECT_TRUE(bob->DXPlay1->IsOpen());
}

TEST_F(LobbyTest, ALateJoinerIsTurnedAwayFromAGameInPlay) {
    BarePeer playing(net, "BUSY", uint8_t(2));
    Harness& bob = Add("Bob");

    OpenLobby(bob);
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });

    EXPECT_EQ(playing.asked, 1);
    EXPECT_EQ(bob->Scene, scene::MP);
    ASSERT_FALSE(bob.shell().boxes.empty());
    EXPECT_EQ(bob.shell().boxes.back().text, "Session BUSY is in Game");
    EXPECT_EQ(bob->lobby.Hint, kHintInPlay);
    EXPECT_FALSE(bob->DXPlay1->IsOpen()) << "the session is left";
    EXPECT_EQ(bob->world.PlayerFishAt(1), nullptr);
    ASSERT_EQ(bob->LobbySessionCount(), 1) << "listed again";
    EXPECT_EQ(bob->lobby.GameTable[0].View(), "BUSY");
    EXPECT_TRUE(bob->lobby.RowInGame[0]);

    // The mark follows the session through another listing.
    net.WhileOthersRun(bob, [&] { bob.click(at::RefreshX, at::RefreshY); });
    EXPECT_TRUE(bob->lobby.RowInGame[0]);
}

TEST_F(LobbyTest, AJoinThatCannotBeMadeSaysWhyWithTheNoticeUpMeanwhile) {
    int passes = 0;
    bool noticeShown = true;
    Harness* self = nullptr;
    Harness& carol = net.Add("Carol", "GAME", [&] {
        ++passes;
        self->clock().Advance(kWaitPassMs);
        bool red = false;
        for (int x = 330; x <= 470 && !red; ++x)
            for (int y = kWaitNoticeTop; y <= kWaitNoticeBottom && !red; ++y)
                red = (self->pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        noticeShown = noticeShown && red;
    });
    self = &carol;

    // A host that was listed and then went away: the try waits as long as a
    // bad line may need, keeps the notice up all the while, and then says why.
    BarePeer gone(net, "GONE", uint8_t(0), 6);
    OpenLobby(carol);
    ASSERT_EQ(carol->LobbySessionCount(), 1);
    gone.play.CloseSession();
    net.WhileOthersRun(carol, [&] { carol.click(at::JoinX, at::JoinY); });
    EXPECT_EQ(carol->Scene, scene::MP);
    EXPECT_FALSE(carol->DXPlay1->IsOpen());
    ASSERT_EQ(carol.shell().boxes.size(), 1u);
    EXPECT_EQ(carol.shell().boxes.back().text, "Session GONE does not answer: its host has gone");
    EXPECT_GT(passes, 100);
    EXPECT_TRUE(noticeShown);

    // A session for two whose other seat Bob takes after Carol listed it: the
    // host refuses her, and the list she is shown again marks it full, so the
    // next click says so without trying.
    BarePeer pair(net, "PAIR", uint8_t(0), 2);
    Harness& bob = Add("Bob");
    OpenLobby(bob);
    net.WhileOthersRun(carol, [&] { carol.click(at::RefreshX, at::RefreshY); });
    ASSERT_EQ(carol->LobbySessionCount(), 1);
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(bob->Scene, scene::MP2);

    net.WhileOthersRun(carol, [&] { carol.click(at::JoinX, at::JoinY); });
    EXPECT_EQ(carol->Scene, scene::MP);
    EXPECT_FALSE(carol->DXPlay1->IsOpen());
    ASSERT_EQ(carol.shell().boxes.size(), 2u);
    EXPECT_EQ(carol.shell().boxes.back().text, "Session PAIR is full");
    EXPECT_EQ(carol->lobby.Hint, kHintFull);
    ASSERT_EQ(carol->LobbySessionCount(), 1);
    net.WhileOthersRun(carol, [&] { carol.click(at::JoinX, at::JoinY); });
    EXPECT_EQ(carol->lobby.Hint, kHintFull);
    EXPECT_EQ(carol.shell().boxes.size(), 2u) << "not even tried";
    EXPECT_FALSE(carol->DXPlay1->IsOpen());
}

TEST_F(LobbyTest, PlayersOfASessionTakeDifferentColours) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");
    Harness& carol = Add("Carol");
    Host(alice);
    Join(bob);
    Join(carol);
    AllSee({&alice, &bob, &carol}, 3);
    const std::array<Harness*, 3> all = {&alice, &bob, &carol};
    // Each player's colour is its own on every screen, and no two share one.
    const auto settled = [&] {
        std::set<int> own;
        for (Harness* h : all)
            own.insert((*h)->world.LocalFish()->Colour);
        if (own.size() != all.size()) return false;
        for (Harness* on : all)
            for (Harness* who : all) {
                const int i = (*on)->DXPlay1->Players().IndexOf((*who)->DXPlay1->LocalPlayer()->Id);
                const TPlayer* f = (*on)->world.PlayerFishAt(i);
                if (!f || f->Colour != (*who)->world.LocalFish()->Colour) return false;
                if (f->ImageItem->Name() != "Fish" + std::to_string(f->Colour) + "R") return false;
            }
        return true;
    };
    EXPECT_TRUE(net.RunUntil(settled));
}

TEST_F(LobbyTest, AnAddressTypedInEnterIpIsAskedAlone) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");
    Host(alice);
    OpenLobby(bob);
    // Forget the broadcast listing, to see the address one fill the table.
    bob->lobby.GameTable[0].Assign("old");

    bob.click(at::AddressX, at::AddressY);
    ASSERT_EQ(bob->Scene, scene::EnterIP);
    ASSERT_NE(bob->menu.QuestionDialog.get(), nullptr);
    for (int key : {int('1'), int('2'), int('7'), 190, int('0'), 190, int('0'), 110, vk::Numpad0 + 1})
        bob.key_up(key);
    EXPECT_EQ(bob->text.IpText.View(), "127.0.0.1");
    net.WhileOthersRun(bob, [&] { bob.key_up(vk::Return); });
    EXPECT_EQ(bob->Scene, scene::MP);
    EXPECT_EQ(bob->menu.QuestionDialog.get(), nullptr);
    EXPECT_EQ(bob->DXPlay1->TCPIPSetting.HostName, "127.0.0.1");
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    EXPECT_EQ(bob->lobby.GameTable[0].View(), "GAME");

    EXPECT_EQ(bob->lobby.ListedAddress, "127.0.0.1");
    EXPECT_EQ(DescribeListing(bob->lobby, 1).caption, Utf8ToCp1251("по адресу 127.0.0.1"));

    // Escape backs out of the address without asking anything.
    bob.click(at::AddressX, at::AddressY);
    EXPECT_TRUE(bob->text.IpSelected) << "the last address comes back selected";
    bob.key_up(vk::Escape);
    EXPECT_EQ(bob->Scene, scene::MP);
    EXPECT_EQ(bob->menu.SelectedItem, 2);

    // Back to the main menu and in again: the local network is listed.
    bob.key_up(vk::Escape);
    OpenLobby(bob);
    EXPECT_TRUE(bob->lobby.ListedAddress.empty());
    EXPECT_EQ(DescribeListing(bob->lobby, 1).caption, Utf8ToCp1251("в локальной сети"));
}

TEST_F(LobbyTest, AnEmptyListingSaysNothingWasFoundThere) {
    Harness& bob = Add("Bob");
    OpenLobby(bob);
    ASSERT_EQ(bob->LobbySessionCount(), 0);
    const ListingText lan = DescribeListing(bob->lobby, 0);
    EXPECT_EQ(lan.empty, Utf8ToCp1251("В локальной сети игр не найдено."));
    EXPECT_EQ(lan.advice, Utf8ToCp1251("Создайте свою или нажмите «Обновить»."));

    // An address where nobody hosts says so, and so does one that is no
    // address at all (a full group puts its dot itself).
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* listed;
        const char* empty;
    } cases[] = {
        {"nobody there",
         {'1', '2', '7', 190, '0', 190, '0', 190, '1'},
         "127.0.0.1",
         "По адресу 127.0.0.1 игр не найдено."},
        {"no address",
         {'1', '2', '7', '0', '0', '0', '0', '0', '2'},
         "127.000.002.",
         "По адресу 127.000.002. ничего не найдено."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bob.click(at::AddressX, at::AddressY);
        ASSERT_EQ(bob->Scene, scene::EnterIP);
        for (int key : c.keys)
            bob.key_up(key);
        net.WhileOthersRun(bob, [&] { bob.key_up(vk::Return); });
        ASSERT_EQ(bob->Scene, scene::MP);
        EXPECT_EQ(bob->lobby.ListedAddress, c.listed);
        EXPECT_EQ(bob->LobbySessionCount(), 0);
        EXPECT_EQ(DescribeListing(bob->lobby, 0).empty, Utf8ToCp1251(c.empty));
        // Refresh lists the same address again, and says so.
        net.WhileOthersRun(bob, [&] { bob.click(at::RefreshX, at::RefreshY); });
        EXPECT_EQ(bob->lobby.ListedAddress, c.listed);
        EXPECT_EQ(DescribeListing(bob->lobby, 0).empty, Utf8ToCp1251(c.empty));
    }
}

TEST_F(LobbyTest, TheRoomTellsWhoLeftAndWhoHostsNow) {
    Harness& alice = Add("Alice");
    Harness& bob = Add("Bob");
    Harness& carol = Add("Carol");
    Host(alice);
    Join(bob);
    Join(carol);
    AllSee({&alice, &bob, &carol}, 3);
    bob.frames(1);
    carol.frames(1);

    net.WhileOthersRun(alice, [&] { alice.click(at::BackX, at::BackY); });
    AllSee({&bob, &carol}, 2);
    ASSERT_TRUE(net.RunUntil([&] { return bob->DXPlay1->IsHost() || carol->DXPlay1->IsHost(); }));
    bob.frames(1);
    carol.frames(1);
    Harness& host = bob->DXPlay1->IsHost() ? bob : carol;
    Harness& other = &host == &bob ? carol : bob;
    const std::string hostName = host->DXPlay1->Players()[0].Name;
    auto texts = [](Harness& h) {
        std::vector<std::string> out;
        for (const auto& n : h->lobby.Notices)
            out.push_back(n.text);
        return out;
    };
    EXPECT_EQ(texts(host), (std::vector<std::string>{Utf8ToCp1251("Игрок Alice вышел из игры."),
                                                     Utf8ToCp1251("Игру теперь ведёте вы.")}));
    EXPECT_EQ(texts(other), (std::vector<std::string>{Utf8ToCp1251("Игрок Alice вышел из игры."),
                                                      Utf8ToCp1251("Игру теперь ведёт ") + hostName + "."}));
    // The notices go after a few seconds.
    other.advance(6000);
    other.frames(1);
    EXPECT_EQ(other->LobbyView().gameName, "GAME");
}

TEST(FishLabels, StackedNamesAreSpreadAndKeptBelowTheHud) {
    struct Case {
        const char* what;
        std::vector<FishLabel> labels;
        std::vector<int> ys;
    } cases[] = {
        {"three at one spot", {{300, 200, "a"}, {300, 200, "b"}, {300, 200, "c"}}, {200, 216, 232}},
        {"side by side stay", {{100, 200, "a"}, {300, 200, "b"}}, {200, 200}},
        {"under the HUD band", {{100, 10, "a"}, {110, 40, "b"}}, {kLabelTop, kLabelTop + kLabelHeight}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpreadLabels(c.labels, [](const std::string&) { return 80; });
        ASSERT_EQ(c.labels.size(), c.ys.size());
        for (std::size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_EQ(c.labels[i].y, c.ys[i]) << i;
    }
}

TEST_F(LobbyTest, AFullOrVanishedSessionSaysWhyTheJoinFailed) {
    // A session for one player is full with its host alone.
    TDXPlay fullHost;
    fullHost.DiscoveryPort = net.DiscoveryPort();
    fullHost.BroadcastAddresses = {"127.255.255.255"};
    fullHost.TCPIPSetting.Port = FreeUdpPort();
    fullHost.MaxPlayers = 1;
    fullHost.UseProvider(kTcpIpProvider);
    fullHost.OpenSession(true, "SOLO", "Host");
    net.AddPeer(fullHost);
    Harness& bob = Add("Bob");

    OpenLobby(bob);
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    EXPECT_EQ(bob->lobby.RowPlayers[0], 1);
    EXPECT_EQ(bob->lobby.RowMaxPlayers[0], 1);
    EXPECT_FALSE(bob->lobby.RowInGame[0]);
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    EXPECT_EQ(bob->lobby.Hint, kHintFull);
    EXPECT_FALSE(bob->DXPlay1->IsOpen());

    // The host goes between the listing and the join.
    fullHost.MaxPlayers = 6;
    fullHost.CloseSession();
    fullHost.UseProvider(kTcpIpProvider);
    fullHost.OpenSession(true, "SOLO", "Host");
    net.WhileOthersRun(bob, [&] { bob.click(at::RefreshX, at::RefreshY); });
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    fullHost.CloseSession();
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    EXPECT_EQ(bob->Scene, scene::MP);
    EXPECT_FALSE(bob->DXPlay1->IsOpen());
    EXPECT_EQ(bob->lobby.Hint, kHintGone);
    EXPECT_EQ(bob->LobbySessionCount(), 0) << "listed afresh";
}

TEST(LobbyAddress, TypingKeepsFourGroupsOfThreeDigits) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* text;
        int digits, dots;
        // The field opens with this address selected.
        const char* last = nullptr;
    };
    const int dot = 190, padDot = 110;
    const std::vector<Case> cases = {
        {"twelve digits make four groups",
         {'1', '2', '3', '1', '2', '3', '1', '2', '3', '1', '2', '3', '4'},
         "123.123.123.123",
         3,
         3},
        {"a dot into an empty field is stored", {dot}, ".", 0, 1},
        {"a second dot in a row is not", {'1', dot, padDot, '2'}, "1.2", 1, 1},
        {"pad digits count as digits", {vk::Numpad0 + 1, vk::Numpad0 + 9}, "19", 2, 0},
        {"deleting a dot puts it back before the next digit", {'1', '2', '3', vk::Back, '4'}, "123.4", 1, 1},
        {"other keys are no part of it", {'A', vk::Space, '5'}, "5", 1, 0},
        {"a digit replaces the selected address", {'1', '9', '2'}, "192.", 0, 1, "10.91.0.77"},
        {"a dot replaces it too", {dot, '5'}, ".5", 1, 1, "10.91.0.77"},
        {"other keys leave it selected", {'A', vk::Space, '4'}, "4", 1, 0, "10.91.0.77"},
        {"backspace clears it", {vk::Back, '3'}, "3", 1, 0, "10.91.0.77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortString<15> text;
        // The counters as an earlier listing left them.
        uint8_t digits = 0, dots = 0;
        bool selected = c.last != nullptr;
        if (c.last) text.Assign(c.last);
        for (int key : c.keys) {
            const AddressEntry entry{text, digits, dots, selected};
            if (key == vk::Back)
                EraseAddressChar(entry);
            else
                TypeAddressKey(entry, key);
        }
        EXPECT_EQ(text.View(), c.text);
        EXPECT_EQ(digits, c.digits);
        EXPECT_EQ(dots, c.dots);
    }
}

} // namespace
} // namespace vv::test
