// Internet play in the game list against our real service on loopback: a
// created game announced and listed beside the LAN's, joined from there, and
// listed again under a new host; a service that cannot be reached; and the
// settings file that turns it on.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/cp1251.h"
#include "platform/keys.h"
#include "ui/scenes.h"
#include "store/directory_client.h"
#include "store/internet_settings.h"
#include "support/lobby_fixture.h"
#include "support/score_server_process.h"
#include "ui/lobby_text.h"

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

    Harness& Add(const std::string& player, bool announce, const std::string& url) {
        Harness& h = net.Add(player);
        h->Internet = InternetSettings{.list = true, .announce = announce, .service = url};
        return h;
    }
    // A game whose LAN listings nobody else's reach: only the directory
    // brings the others to it.
    Harness& AddApart(const std::string& player, bool announce) {
        Harness& h = Add(player, announce, service.BaseUrl());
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

TEST_F(LobbyInternetTest, AnAnnouncedGameIsListedJoinedAndListedAgainByItsNewHost) {
    Harness& alice = AddApart("Alice", true);
    Harness& bob = AddApart("Bob", true);
    Harness& carol = Add("Carol", true, service.BaseUrl()); // on the LAN's port
    Harness& dave = Add("Dave", false, service.BaseUrl());
    const std::string alicePort = std::to_string(alice->DXPlay1->DiscoveryPort);
    const std::string bobPort = std::to_string(bob->DXPlay1->DiscoveryPort);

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

    // Bob's LAN has nobody: he joins Alice's game from its internet row.
    OpenLobby(bob);
    ASSERT_EQ(bob->LanSessionCount(), 0);
    int row = -1;
    for (int i = 0; i < bob->LobbySessionCount(); ++i)
        if (bob->ListedSession(i).Instance == alice->DXPlay1->OpenSessionInstance()) row = i;
    ASSERT_GE(row, 0);
    bob.click(at::RowX, at::RowY(row));
    net.WhileOthersRun(bob, [&] { bob.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(bob->Scene, scene::MP2);
    ASSERT_TRUE(net.RunUntil([&] { return alice->DXPlay1->Players().Count() == 2; }));
    EXPECT_EQ(bob->DXPlay1->Players()[1].Name, "Alice");
    // The host's entry counts the newcomer at once, not at its next refresh.
    ASSERT_TRUE(ListedAs({"GAME 2/6 " + alicePort, "GAME 1/6 " + carolPort}))
        << ::testing::PrintToString(Listing(service.BaseUrl()));

    // Alice leaves: her entry goes with her, and Bob, who hosts now, lists
    // the game anew where he can be reached.
    net.WhileOthersRun(alice, [&] { alice.click(at::BackX, at::BackY); });
    ASSERT_TRUE(net.RunUntil([&] { return bob->DXPlay1->IsHost(); }));
    EXPECT_TRUE(ListedAs({"GAME 1/6 " + bobPort, "GAME 1/6 " + carolPort}))
        << ::testing::PrintToString(Listing(service.BaseUrl()));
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

} // namespace
} // namespace vv::test
