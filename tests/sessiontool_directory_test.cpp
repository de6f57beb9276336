// sessiontool with our service's directory, all on loopback: a host keeps its
// session listed while it hosts it, players find it in the internet listing,
// not through the LAN, and link to each other through the directory; the
// entry goes with the host that made it, the session plays on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "store/directory_client.h"
#include "support/harness.h"
#include "support/score_server_process.h"
#include "support/session_tool.h"

namespace vv {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// A UDP port nothing on this machine holds right now.
std::string FreeUdpPort() {
    return std::to_string(test::FreeUdpPort());
}

using Tool = test::SessionTool;

// What `list` prints, run to its end.
std::string List(const std::vector<std::string>& args) {
    Tool tool(args);
    tool.EndInput();
    EXPECT_EQ(tool.Wait(), 0);
    return tool.Output();
}

TEST(SessionToolDirectory, PlayersFoundInTheDirectoryLinkToEachOtherAndPlayOnWhenTheHostLeaves) {
    test::ScoreServerProcess service;
    const std::string url = service.BaseUrl();
    // Every LAN question goes to a discovery port no host listens on, so the
    // only way to the session is the directory's; links are offered on
    // loopback, the one network a test may count on.
    const std::vector<std::string> lan{"--broadcast", "127.0.0.1",       "--discovery-port",
                                       FreeUdpPort(), "--local-address", "127.0.0.1"};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), lan.begin(), lan.end());
        args.insert(args.begin(), {"--directory", url});
        return args;
    };

    Tool host({"--directory", url, "--local-address", "127.0.0.1", "--port", FreeUdpPort(),
               "--discovery-port", FreeUdpPort(), "host", "Reef", "Alice"});
    ASSERT_TRUE(host.WaitForLine("LISTED [0-9a-f]{16}")) << host.Output();
    EXPECT_THAT(List(with({"list"})), MatchesRegex("SESSION 0 Reef 1/32 open internet\n"));

    Tool bob(with({"--port", FreeUdpPort(), "join", "Reef", "Bob"}));
    ASSERT_TRUE(bob.WaitForLine("OPEN", std::chrono::seconds(120))) << bob.Output();
    Tool carol(with({"--port", FreeUdpPort(), "join", "Reef", "Carol"}));
    ASSERT_TRUE(carol.WaitForLine("OPEN", std::chrono::seconds(120))) << carol.Output();
    // Every pair linked over its own link, and says so once.
    for (const auto& [who, other] : std::vector<std::pair<Tool*, std::string>>{{&host, "Bob"},
                                                                               {&host, "Carol"},
                                                                               {&bob, "Alice"},
                                                                               {&bob, "Carol"},
                                                                               {&carol, "Alice"},
                                                                               {&carol, "Bob"}})
        EXPECT_TRUE(who->WaitForLine("LINK " + other + " direct [0-9]+")) << who->Output();
    host.Say("welcome");
    bob.Say("hello from Bob");
    carol.Say("hello from Carol");
    for (const auto& [who, line] :
         std::vector<std::pair<Tool*, std::string>>{{&host, "MSG Bob: hello from Bob"},
                                                    {&host, "MSG Carol: hello from Carol"},
                                                    {&bob, "MSG Alice: welcome"},
                                                    {&bob, "MSG Carol: hello from Carol"},
                                                    {&carol, "MSG Alice: welcome"},
                                                    {&carol, "MSG Bob: hello from Bob"}})
        EXPECT_TRUE(who->WaitForLine(line)) << who->Output();

    // The directory hears of the players at once.
    std::string listing;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until && listing != "SESSION 0 Reef 3/32 open internet\n";)
        listing = List(with({"list"}));
    EXPECT_EQ(listing, "SESSION 0 Reef 3/32 open internet\n");

    // The host leaves and withdraws its entry; Bob takes over, and he and
    // Carol play on over their own link, unlisted.
    host.EndInput();
    EXPECT_EQ(host.Wait(), 0);
    ASSERT_TRUE(bob.WaitForLine("HOST")) << bob.Output();
    // (Bob, now the host, answers the LAN's question: only the internet line must go.)
    std::string left = "SESSION";
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until && left.find("SESSION") != std::string::npos;)
        left = List(with({"list"}));
    EXPECT_THAT(left, Not(HasSubstr("SESSION")));
    carol.Say("still here");
    EXPECT_TRUE(bob.WaitForLine("MSG Carol: still here")) << bob.Output();
    bob.EndInput();
    EXPECT_EQ(bob.Wait(), 0);
    EXPECT_THAT(bob.Output(), Not(HasSubstr("LISTED")));
    carol.EndInput();
    EXPECT_EQ(carol.Wait(), 0);
}

// A host that lists its session but does not link through the directory (an
// older one) is joined at its address, and whoever takes over from it
// lists the session anew.
TEST(SessionToolDirectory, AHostThatDoesNotLinkIsJoinedAtItsAddress) {
    test::ScoreServerProcess service;
    const std::string url = service.BaseUrl();
    const std::string sessionPort = FreeUdpPort(), discoveryPort = FreeUdpPort();
    Tool host({"--port", sessionPort, "--discovery-port", discoveryPort, "host", "Lagoon", "Alice"});
    ASSERT_TRUE(host.WaitForLine("OPEN")) << host.Output();
    DirectoryClient client(url);
    const auto listed = client.Announce({.name = "Lagoon",
                                         .players = 1,
                                         .maxPlayers = 6,
                                         .port = uint16_t(std::stoi(sessionPort)),
                                         .discoveryPort = uint16_t(std::stoi(discoveryPort)),
                                         .instance = {}});
    ASSERT_TRUE(listed) << client.LastError();

    // Its LAN question goes where no host listens: only the directory knows the session.
    Tool joiner({"--directory", url, "--broadcast", "127.0.0.1", "--discovery-port", FreeUdpPort(),
                 "--local-address", "127.0.0.1", "--port", FreeUdpPort(), "join", "Lagoon", "Bob"});
    // (It first gives the host a while to say it links.)
    ASSERT_TRUE(joiner.WaitForLine("OPEN", std::chrono::seconds(120))) << joiner.Output();
    joiner.Say("hello at your address");
    EXPECT_TRUE(host.WaitForLine("MSG Bob: hello at your address")) << host.Output();
    EXPECT_THAT(joiner.Output(), Not(HasSubstr("LINK ")));

    client.Withdraw(*listed);
    host.EndInput();
    EXPECT_EQ(host.Wait(), 0);
    ASSERT_TRUE(joiner.WaitForLine("HOST")) << joiner.Output();
    EXPECT_TRUE(joiner.WaitForLine("LISTED [0-9a-f]{16}")) << joiner.Output();
    joiner.EndInput();
    EXPECT_EQ(joiner.Wait(), 0);
}

TEST(SessionToolDirectory, SaysWhenTheInternetListCannotBeFetched) {
    // A port nothing listens on: the LAN listing still comes, then the reason.
    const std::string listing = List({"--directory", "http://127.0.0.1:1", "--broadcast", "127.0.0.1",
                                      "--discovery-port", FreeUdpPort(), "list"});
    EXPECT_THAT(listing, MatchesRegex("INTERNET UNAVAILABLE .+\n"));
    const std::string help = List({"--help"});
    for (const char* word : {"--directory URL", "SESSION ROW NAME PLAYERS/MAX open|playing internet",
                             "LISTED", "host SESSION PLAYER", "join SESSION PLAYER"})
        EXPECT_THAT(help, HasSubstr(word));
}

} // namespace
} // namespace vv
