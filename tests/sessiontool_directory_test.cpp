// sessiontool with our service's directory, all on loopback: a host keeps its
// session listed while it hosts it, a player finds it in the internet listing
// and joins it at the address the directory gives, not through the LAN, and
// whoever takes over as host lists it again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

#include "support/child_process.h"
#include "support/score_server_process.h"

namespace vv {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

std::string ToolBinary() {
    return std::string(VV_TOOLS_DIR) + "/sessiontool";
}

// A UDP port nothing on this machine holds right now.
std::string FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return std::to_string(ntohs(a.sin_port));
}

// One sessiontool run, its input a pipe the test holds and its output a file.
class Tool {
  public:
    explicit Tool(std::vector<std::string> args) : out_(dir_.Path() + "/out") {
        int input[2];
        if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        const int output = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        args.insert(args.begin(), ToolBinary());
        test::ChildSetup setup;
        setup.stdinFd = input[0];
        setup.stdoutFd = setup.stderrFd = output;
        pid_ = test::StartChild(args, setup);
        close(input[0]);
        close(output);
        input_ = input[1];
    }
    ~Tool() {
        EndInput();
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            test::WaitChild(pid_);
        }
    }

    void Say(const std::string& line) {
        EXPECT_EQ(write(input_, (line + "\n").data(), line.size() + 1), ssize_t(line.size() + 1));
    }
    void EndInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }
    int Wait() {
        const int status = test::WaitChild(pid_);
        pid_ = -1;
        return status;
    }
    std::string Output() const { return test::ReadWholeFile(out_); }
    // Waits, with a bound no busy machine reaches, for a line matching `pattern`.
    bool WaitForLine(const std::string& pattern) const {
        const std::regex line("(^|\n)" + pattern + "\n");
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(std::chrono::milliseconds(20)))
            if (std::regex_search(Output(), line)) return true;
        return false;
    }

  private:
    test::TempDir dir_;
    std::string out_;
    pid_t pid_ = -1;
    int input_ = -1;
};

// What `list` prints, run to its end.
std::string List(const std::vector<std::string>& args) {
    Tool tool(args);
    tool.EndInput();
    EXPECT_EQ(tool.Wait(), 0);
    return tool.Output();
}

TEST(SessionToolDirectory, HostIsListedJoinedAtItsAddressAndHandsTheEntryOn) {
    test::ScoreServerProcess service;
    const std::string url = service.BaseUrl();
    // Every LAN question goes to a discovery port no host listens on, so the
    // only way to the session is the directory's.
    const std::vector<std::string> lan{"--broadcast", "127.0.0.1", "--discovery-port", FreeUdpPort()};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), lan.begin(), lan.end());
        args.insert(args.begin(), {"--directory", url});
        return args;
    };

    Tool host({"--directory", url, "--port", FreeUdpPort(), "--discovery-port", FreeUdpPort(), "host", "Reef",
               "Alice"});
    ASSERT_TRUE(host.WaitForLine("LISTED [0-9a-f]{16}")) << host.Output();
    EXPECT_THAT(List(with({"list"})), MatchesRegex("SESSION 0 Reef 1/32 open internet\n"));

    Tool joiner(with({"--port", FreeUdpPort(), "join", "Reef", "Bob"}));
    ASSERT_TRUE(joiner.WaitForLine("OPEN")) << joiner.Output();
    ASSERT_TRUE(host.WaitForLine("ADD [0-9]+ Bob")) << host.Output();
    joiner.Say("hello over the internet path");
    EXPECT_TRUE(host.WaitForLine("MSG Bob: hello over the internet path")) << host.Output();
    host.Say("welcome");
    EXPECT_TRUE(joiner.WaitForLine("MSG Alice: welcome")) << joiner.Output();

    // The directory hears of the second player at once.
    std::string listing;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until && listing != "SESSION 0 Reef 2/32 open internet\n";)
        listing = List(with({"list"}));
    EXPECT_EQ(listing, "SESSION 0 Reef 2/32 open internet\n");

    // The host leaves and withdraws its entry; Bob takes over and lists the
    // session anew, at his own address, where the next player finds him.
    const std::string firstEntry =
        std::regex_replace(host.Output(), std::regex("[^]*LISTED ([0-9a-f]{16})[^]*"), "$1");
    ASSERT_EQ(firstEntry.size(), 16u) << host.Output();
    host.EndInput();
    EXPECT_EQ(host.Wait(), 0);
    ASSERT_TRUE(joiner.WaitForLine("HOST")) << joiner.Output();
    ASSERT_TRUE(joiner.WaitForLine("LISTED [0-9a-f]{16}")) << joiner.Output();
    EXPECT_THAT(joiner.Output(), Not(HasSubstr("LISTED " + firstEntry)));
    EXPECT_EQ(List(with({"list"})), "SESSION 0 Reef 1/32 open internet\n");
    Tool late(with({"--port", FreeUdpPort(), "join", "Reef", "Carol"}));
    ASSERT_TRUE(late.WaitForLine("OPEN")) << late.Output();
    EXPECT_TRUE(joiner.WaitForLine("ADD [0-9]+ Carol")) << joiner.Output();

    // The last host leaving takes the session off the list.
    joiner.EndInput();
    EXPECT_EQ(joiner.Wait(), 0);
    late.EndInput();
    EXPECT_EQ(late.Wait(), 0);
    std::string left = "?";
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until && !left.empty();)
        left = List(with({"list"}));
    EXPECT_EQ(left, "");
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
