// Internet play in the game list against our real service on loopback: a
// created game announced and listed beside the LAN's, joined from there over
// links, by another game, by a game on its host's LAN and by sessiontool,
// and sessiontool's joined by the game; a host that does not link, joined at
// its address and listed again under a new host; a join given up while it
// links; a service that cannot be reached; and the settings file that turns
// it on.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/cp1251.h"
#include "platform/keys.h"
#include "store/directory_client.h"
#include "store/internet_settings.h"
#include "support/lobby_fixture.h"
#include "support/score_server_process.h"
#include "support/session_tool.h"
#include "ui/lobby_text.h"
#include "ui/scenes.h"

namespace vv::test {
namespace {

namespace at = lobby_at;

// The directory's rows as "NAME PLAYERS/MAX discovery-port", in text order
// (the directory's own order is by time), or "unavailable".
std::vector<std::string> Listing(const std::string& url) {
    DirectoryClient client(url);
    const auto rows = client.List();
    if (!rows) return {"unavailable"};
    std::vector<std::string> out;
    for (const DirectorySession& s : *rows)
        out.push_back(s.name + " " + std::to_string(s.players) + "/" + std::to_string(s.maxPlayers) + " " +
                      std::to_string(s.discoveryPort));
    std::sort(out.begin(), out.end());
    return out;
}

class LobbyInternetTest : public ::testing::Test {
  protected:
    // The game list and the test ask often; the service's per-address limits
    // are for strangers, not for one test on loopback.
    ScoreServerProcess service{{"--limit-list", "100000", "--limit-directory", "100000"}};
    LobbyNet net;

    Harness& Add(const std::string& player, bool announce, const std::string& url,
                 std::function<void()> networkWait = {}) {
        Harness& h = net.Add(player, "GAME", std::move(networkWait));
        h->Internet = InternetSettings{.list = true, .announce = announce, .service = url};
        return h;
    }
    // A game whose LAN listings nobody else's reach: only the directory
    // brings the others to it.
    Harness& AddApart(const std::string& player, bool announce, std::function<void()> networkWait = {}) {
        Harness& h = Add(player, announce, service.BaseUrl(), std::move(networkWait));
        h->DXPlay1->DiscoveryPort = FreeUdpPort();
        return h;
    }
    void OpenLobby(Harness& h) {
        net.WhileOthersRun(h, [&] { h.key_up(vk::Return); });
        ASSERT_EQ(h->Scene, scene::MP);
    }
    void Host(Harness& h) {
        OpenLobby(h);
        h.click(at::CreateX, at::CreateY);
        ASSERT_EQ(h->Scene, scene::MP2);
    }
    bool ListedAs(std::vector<std::string> rows) {
        std::sort(rows.begin(), rows.end());
        return net.RunUntil([&] { return Listing(service.BaseUrl()) == rows; });
    }
};

// The row of `bob`'s listing that shows the session `host` created.
int RowOf(Harness& bob, Harness& host) {
    for (int i = 0; i < bob->LobbySessionCount(); ++i)
        if (bob->ListedSession(i).Instance == host->DXPlay1->OpenSessionInstance()) return i;
    return -1;
}

// The row of the internet session called `name` in `h`'s listing.
int InternetRow(Harness& h, const std::string& name) {
    for (int i = h->LanSessionCount(); i < h->LobbySessionCount(); ++i)
        if (h->ListedSession(i).Name == name) return i;
    return -1;
}

// Whether player `other` of `h`'s session is reached over an internet link.
bool OverLinks(Harness& h, const std::string& other) {
    const TDXPlayPlayers& players = h->DXPlay1->Players();
    for (int i = 0; i < players.Count(); ++i)
        if (players[i].Name == other) {
            const auto link = h->DXPlay1->Link(players[i].Id);
            return link && link->tag.has_value();
        }
    return false;
}

bool Printed(const SessionTool& tool, const std::string& pattern) {
    return std::regex_search(tool.Output(), std::regex("(^|\n)" + pattern + "\n"));
}

TEST_F(LobbyInternetTest, AnAnnouncedGameIsListedAndJoinedOverLinks) {
    Harness& alice = AddApart("Alice", true);
    Harness& bob = AddApart("Bob", true);
    Harness& carol = Add("Carol", true, service.BaseUrl()); // on the LAN's port
    Harness& dave = Add("Dave", false, service.BaseUrl());
    const std::string alicePort = std::to_string(alice->DXPlay1->DiscoveryPort);

    Host(alice);
    Host(carol);
    const std::string carolPort = std::to_string(carol->DXPlay1->DiscoveryPort);
    ASSERT_TRUE(ListedAs({"GAME 1/6 " + alicePort, "GAME 1/6 " + carolPort}));

    // Carol's game is on Dave's network too and shows once, as a LAN row;
    // Alice's comes only from the directory and is marked as such.
    OpenLobby(dave);
    ASSERT_EQ(dave->LobbySessionCount(), 2);
    EXPECT_EQ(dave->LanSessionCount(), 1);
    EXPECT_FALSE(dave->lobby.RowInternet[0]);
    EXPECT_TRUE(dave->lobby.RowInternet[1]);
    EXPECT_EQ(dave->lobby.GameTable[1].View(), "GAME");
    EXPECT_EQ(dave->lobby.RowPlayers[1], 1);
    EXPECT_EQ(dave->lobby.RowMaxPlayers[1], 6);
    EXPECT_EQ(DescribeListing(dave->lobby, 2).caption, Utf8ToCp1251("в локальной сети и в интернете"));
    EXPECT_TRUE(DescribeListing(dave->lobby, 2).internet.empty());

    // Bob's LAN has nobody: he joins Alice's game from its internet row, and
    // they reach each other over their link.
    OpenLobby(bob);
    ASSERT_EQ(bob->LanSessionCount(), 0);
    const int row = RowOf(bob, alice);
    ASSERT_GE(row, 0);
    bob.click(at::RowX, at::RowY(row));
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(bob->Scene, scene::MP2);
    ASSERT_TRUE(net.RunUntil([&] { return alice->DXPlay1->Players().Count() == 2; }));
    EXPECT_EQ(alice->DXPlay1->Players()[1].Name, "Bob");
    EXPECT_EQ(bob->DXPlay1->Players()[1].Name, "Alice");
    EXPECT_TRUE(OverLinks(bob, "Alice"));
    EXPECT_TRUE(OverLinks(alice, "Bob"));
    // Both rooms show both players.
    ASSERT_TRUE(net.RunUntil([&] { return alice->LobbyView().players.size() == 2; }));
    EXPECT_EQ(bob->LobbyView().players.size(), 2u);
    // The host's entry counts the newcomer at once, not at its next refresh.
    ASSERT_TRUE(ListedAs({"GAME 2/6 " + alicePort, "GAME 1/6 " + carolPort}))
        << ::testing::PrintToString(Listing(service.BaseUrl()));

    // Alice leaves: her entry goes with her, and Bob, who hosts now, plays
    // on unlisted: a newcomer could not link to the others through an entry
    // of his.
    net.WhileOthersRun(alice, [&] { alice.click(at::BackX, at::BackY); });
    ASSERT_TRUE(net.RunUntil([&] { return bob->DXPlay1->IsHost(); }));
    EXPECT_TRUE(ListedAs({"GAME 1/6 " + carolPort})) << ::testing::PrintToString(Listing(service.BaseUrl()));
    net.Run(20);
    EXPECT_EQ(Listing(service.BaseUrl()), std::vector<std::string>{"GAME 1/6 " + carolPort});
    EXPECT_TRUE(bob->DXPlay1->IsOpen());
}

TEST_F(LobbyInternetTest, APlayerOnTheHostsLanLinksToThoseWhoCameFromTheInternet) {
    Harness& carol = Add("Carol", true, service.BaseUrl()); // on the LAN's port
    Harness& bob = AddApart("Bob", false);
    Harness& dave = Add("Dave", false, service.BaseUrl());
    Host(carol);
    ASSERT_TRUE(ListedAs({"GAME 1/6 " + std::to_string(carol->DXPlay1->DiscoveryPort)}));

    // Bob comes from the internet.
    OpenLobby(bob);
    const int row = RowOf(bob, carol);
    ASSERT_GE(row, bob->LanSessionCount());
    bob.click(at::RowX, at::RowY(row));
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(bob->Scene, scene::MP2);

    // Dave finds the game on his LAN, its one row, and joins it there: Bob
    // is reachable only over a link, so Dave links to both.
    OpenLobby(dave);
    ASSERT_EQ(dave->LobbySessionCount(), 1);
    ASSERT_EQ(dave->LanSessionCount(), 1);
    net.WhileOthersRun(dave, [&] { dave.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(dave->Scene, scene::MP2);
    ASSERT_TRUE(net.RunUntil([&] {
        return carol->DXPlay1->Players().Count() == 3 && bob->DXPlay1->Players().Count() == 3 &&
               dave->DXPlay1->Players().Count() == 3;
    }));
    EXPECT_TRUE(OverLinks(dave, "Carol"));
    EXPECT_TRUE(OverLinks(dave, "Bob"));
    EXPECT_TRUE(OverLinks(bob, "Dave"));
}

TEST_F(LobbyInternetTest, TheGameAndSessiontoolJoinEachOthersInternetSessions) {
    const std::string url = service.BaseUrl();
    // sessiontool asks its LAN where nobody answers and offers loopback for links.
    auto tool = [&](std::vector<std::string> command) {
        std::vector<std::string> args{"--directory",      url,
                                      "--broadcast",      "127.0.0.1",
                                      "--discovery-port", std::to_string(FreeUdpPort()),
                                      "--local-address",  "127.0.0.1",
                                      "--port",           std::to_string(FreeUdpPort())};
        args.insert(args.end(), command.begin(), command.end());
        return args;
    };

    // The game hosts; sessiontool finds it in the directory and links to it.
    Harness& alice = AddApart("Alice", true);
    Host(alice);
    ASSERT_TRUE(ListedAs({"GAME 1/6 " + std::to_string(alice->DXPlay1->DiscoveryPort)}));
    SessionTool bob(tool({"join", "GAME", "Bob"}));
    ASSERT_TRUE(net.RunUntil([&] { return Printed(bob, "LINK Alice direct [0-9]+"); }, 120000))
        << bob.Output();
    ASSERT_TRUE(net.RunUntil([&] { return alice->DXPlay1->Players().Count() == 2; })) << bob.Output();
    EXPECT_EQ(alice->DXPlay1->Players()[1].Name, "Bob");
    EXPECT_TRUE(OverLinks(alice, "Bob"));

    // sessiontool hosts; the game finds it among the internet rows and links
    // to it. sessiontool does not answer the game's question about its room:
    // the game's clock moves on through that wait.
    SessionTool carol(tool({"host", "Reef", "Carol"}));
    ASSERT_TRUE(carol.WaitForLine("LISTED [0-9a-f]{16}")) << carol.Output();
    Harness* self = nullptr;
    Harness& dave = AddApart("Dave", false, [&] {
        if (self->form().DXPlay1->IsOpen()) self->clock().Advance(100);
    });
    self = &dave;
    OpenLobby(dave);
    const int row = InternetRow(dave, "Reef");
    ASSERT_GE(row, 0);
    dave.click(at::RowX, at::RowY(row));
    net.WhileOthersRun(dave, [&] { dave.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(dave->Scene, scene::MP2) << carol.Output();
    ASSERT_EQ(dave->DXPlay1->Players().Count(), 2);
    EXPECT_EQ(dave->DXPlay1->Players()[1].Name, "Carol");
    EXPECT_TRUE(OverLinks(dave, "Carol"));
    EXPECT_TRUE(net.RunUntil([&] { return Printed(carol, "LINK Dave direct [0-9]+"); })) << carol.Output();
    EXPECT_TRUE(Printed(carol, "ADD [0-9]+ Dave")) << carol.Output();
}

TEST_F(LobbyInternetTest, AHostThatDoesNotLinkIsJoinedAtItsAddressAndListedAgainByItsNewHost) {
    // Carol hosts without announcing; the test lists her game as a host that
    // does not link would (an older game).
    Harness& carol = AddApart("Carol", false);
    Harness& dave = AddApart("Dave", true);
    Host(carol);
    DirectoryClient client(service.BaseUrl());
    const auto listed = client.Announce({.name = "GAME",
                                         .players = 1,
                                         .maxPlayers = 6,
                                         .port = carol->DXPlay1->SessionPort(),
                                         .discoveryPort = carol->DXPlay1->DiscoveryPort,
                                         .instance = InstanceText(carol->DXPlay1->OpenSessionInstance())});
    ASSERT_TRUE(listed) << client.LastError();

    // Dave gives her a while to say she links, then asks her at her address.
    OpenLobby(dave);
    const int row = RowOf(dave, carol);
    ASSERT_GE(row, 0);
    dave.click(at::RowX, at::RowY(row));
    net.WhileOthersRun(dave, [&] { dave.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(dave->Scene, scene::MP2);
    ASSERT_TRUE(net.RunUntil([&] { return carol->DXPlay1->Players().Count() == 2; }));
    EXPECT_FALSE(OverLinks(dave, "Carol"));

    // Carol leaves; Dave, who hosts now, lists the game where he can be reached.
    client.Withdraw(*listed);
    net.WhileOthersRun(carol, [&] { carol.click(at::BackX, at::BackY); });
    ASSERT_TRUE(net.RunUntil([&] { return dave->DXPlay1->IsHost(); }));
    EXPECT_TRUE(ListedAs({"GAME 1/6 " + std::to_string(dave->DXPlay1->DiscoveryPort)}))
        << ::testing::PrintToString(Listing(service.BaseUrl()));
}

TEST_F(LobbyInternetTest, EscapeOrTheCloseBoxGivesUpAJoinWaitingForItsLinks) {
    // An entry whose host never says it links: a join waits for it.
    DirectoryClient client(service.BaseUrl());
    ASSERT_TRUE(client.Announce({.name = "GHOST",
                                 .players = 1,
                                 .maxPlayers = 6,
                                 .port = FreeUdpPort(),
                                 .discoveryPort = FreeUdpPort(),
                                 .instance = {}}))
        << client.LastError();
    struct Case {
        const char* what;
        WindowEvent::Kind kind;
        int key;
        std::string_view after; // the scene once the wait is given up
    } cases[] = {
        {"Escape", WindowEvent::Kind::KeyUp, vk::Escape, scene::MP},
        // The close box is then asked as ever: on the list, "Exit?".
        {"the close box", WindowEvent::Kind::CloseQuery, 0, scene::Exit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passes of the join's wait only: the listing before it waits too.
        bool joining = false;
        int passes = 0;
        Harness* self = nullptr;
        Harness& bob = AddApart("Bob", false, [&] {
            if (!joining || ++passes != 20) return;
            WindowEvent e;
            e.kind = c.kind;
            e.key = c.key;
            self->post(e);
        });
        self = &bob;
        OpenLobby(bob);
        const int row = InternetRow(bob, "GHOST");
        ASSERT_GE(row, 0);
        bob.click(at::RowX, at::RowY(row));
        joining = true;
        bob.click(at::JoinX, at::JoinY);
        // Given up where it was: no session, no error.
        EXPECT_GE(passes, 20);
        EXPECT_FALSE(bob->DXPlay1->IsOpen());
        EXPECT_EQ(bob->Scene, c.after);
        EXPECT_TRUE(bob.shell().boxes.empty());
    }
}

// The switch under the game list is the setting a player sees: a game
// created with it on is listed.
TEST_F(LobbyInternetTest, AGameCreatedWithTheListsSwitchOnIsListed) {
    Harness& alice = AddApart("Alice", false);
    OpenLobby(alice);
    alice.click(kAnnounceBox.left + 20, kAnnounceBox.top + 20);
    ASSERT_TRUE(alice->Internet.announce);
    EXPECT_EQ(alice->menu.SelectedItem, lobby_menu::Announce);
    alice.click(at::CreateX, at::CreateY);
    ASSERT_EQ(alice->Scene, scene::MP2);
    EXPECT_TRUE(ListedAs({"GAME 1/6 " + std::to_string(alice->DXPlay1->DiscoveryPort)}));
}

TEST_F(LobbyInternetTest, AServiceThatCannotBeReachedLeavesTheLanListWhole) {
    // A port bound but never listening turns every connection away.
    const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(closed, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    Harness& alice = Add("Alice", true, nowhere);
    Harness& bob = Add("Bob", false, nowhere);
    Host(alice);
    OpenLobby(bob);
    ::close(closed);
    ASSERT_EQ(bob->LobbySessionCount(), 1);
    EXPECT_FALSE(bob->lobby.RowInternet[0]);
    const ListingText t = DescribeListing(bob->lobby, 1);
    EXPECT_EQ(t.caption, Utf8ToCp1251("в локальной сети"));
    EXPECT_EQ(t.internet, Utf8ToCp1251("интернет-игры не получены"));
    // The LAN's game is joined as ever.
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    EXPECT_EQ(bob->Scene, scene::MP2);
}

TEST(InternetSettingsFile, IsWrittenOnFirstStartAndReadAsThePlayerLeftIt) {
    struct Case {
        const char* what;
        const char* text;
        bool list, announce;
        const char* service;
    } cases[] = {
        {"empty", "", true, false, ""},
        {"both changed, spaces and CRLF", " list = no \r\nannounce=yes\r\n", false, true, ""},
        {"comments and unknown keys are passed over", "# list = no\ncolour = red\nannounce = 1\n", true, true,
         ""},
        {"a value that is no yes or no keeps the default", "list = maybe\nannounce = \n", true, false, ""},
        {"a service address", "service = http://scores.example.org:8631\n", true, false,
         "http://scores.example.org:8631"},
        {"a service that is no web address is not used", "service = scores example\n", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InternetSettings s = ParseInternetSettings(c.text);
        EXPECT_EQ(s.list, c.list);
        EXPECT_EQ(s.announce, c.announce);
        EXPECT_EQ(s.service, c.service);
    }

    // A first start writes the defaults beside Config.cfg; Config.cfg stays
    // its fixed record.
    Harness::Options options;
    options.internet.reset();
    Harness first(options);
    const auto file = first.folder() / kInternetSettingsFileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(first.configPath()), kSettingsSize);
    EXPECT_TRUE(first->Internet.list);
    EXPECT_FALSE(first->Internet.announce);
    const InternetSettings written = LoadInternetSettings(first.folder().string() + "/");
    EXPECT_TRUE(written.list);
    EXPECT_FALSE(written.announce);

    // What the player changed is what the next start reads, and the file is
    // not written over.
    std::ofstream(file) << "list = no\nannounce = yes\n";
    Harness::Options again;
    again.internet.reset();
    again.settingsFolder = first.folder().string();
    Harness second(again);
    EXPECT_FALSE(second->Internet.list);
    EXPECT_TRUE(second->Internet.announce);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "list = no\nannounce = yes\n");
}

// The switch changes the player's file at once, by the pointer or the keys,
// and leaves the rest of it as it was; the next start reads it.
TEST(InternetSettingsFile, TheGameListsSwitchChangesItAndTheNextStartReadsIt) {
    TempDir folder;
    const std::filesystem::path file = std::filesystem::path(folder.Path()) / kInternetSettingsFileName;
    // No listing of the service: the test asks no network beyond loopback.
    const InternetSettings mine{.list = false, .announce = false, .service = "http://127.0.0.1:9"};
    ASSERT_TRUE(SaveInternetSettings(folder.Path() + "/", mine));
    auto read = [&] { return LoadInternetSettings(folder.Path() + "/"); };

    Harness::Options options;
    options.internet.reset();
    options.settingsFolder = folder.Path();
    {
        Harness h(options);
        h.key_up(vk::Return);
        ASSERT_EQ(h->Scene, scene::MP);
        h.click(kAnnounceBox.left + 20, kAnnounceBox.top + 20);
        EXPECT_TRUE(h->Internet.announce);
        EXPECT_TRUE(read().announce);
        EXPECT_EQ(h->lobby.Hint, kHintAnnounce);
        // The keys walk to it from "Назад" and Enter turns it off again.
        h.key_up(vk::Down);
        ASSERT_EQ(h->menu.SelectedItem, lobby_menu::Back);
        h.key_up(vk::Up);
        ASSERT_EQ(h->menu.SelectedItem, lobby_menu::Announce);
        EXPECT_EQ(h->lobby.Hint, kHintAnnounce);
        h.key_up(vk::Return);
        EXPECT_FALSE(h->Internet.announce);
        const InternetSettings off = read();
        EXPECT_FALSE(off.announce);
        EXPECT_FALSE(off.list);
        EXPECT_EQ(off.service, mine.service);
        h.click(kAnnounceBox.left + 20, kAnnounceBox.top + 20);
    }
    Harness again(options);
    EXPECT_TRUE(again->Internet.announce);
    EXPECT_FALSE(again->Internet.list);
    EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace
} // namespace vv::test
