// Relay credentials from our service against a real TURN relay (coturn, from
// the machine's own package) sharing its secret, on loopback: the relay takes
// what the service hands a player, and refuses a wrong password or a
// credential past its time, without ever asking the service.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "directory_keys.h"
#include "store/directory_client.h"
#include "support/child_process.h"
#include "support/score_server_process.h"

namespace vv {
namespace {

constexpr const char* kTurnServer = "/usr/bin/turnserver";
constexpr const char* kTurnClient = "/usr/bin/turnutils_uclient";
const std::string kSecret = "north-sea-relay-secret-0123456789abcdef";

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

// Runs a program to its end with its output in `log`; its exit status.
int Run(std::vector<std::string> argv, const std::string& log) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    test::ChildSetup setup;
    setup.stdoutFd = setup.stderrFd = out;
    const pid_t pid = test::StartChild(std::move(argv), setup);
    close(out);
    return test::WaitChild(pid);
}

// A relay on loopback that checks credentials against `kSecret` alone.
class Relay {
  public:
    Relay() : port_(FreeUdpPort()) {
        const int out =
            open((dir_.Path() + "/relay.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        test::ChildSetup setup;
        setup.stdoutFd = setup.stderrFd = out;
        const int relayPorts = std::stoi(FreeUdpPort());
        pid_ = test::StartChild(
            {kTurnServer, "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
             "--listening-port=" + port_, "--min-port=" + std::to_string(relayPorts),
             "--max-port=" + std::to_string(std::min(relayPorts + 40, 65535)), "--use-auth-secret",
             "--static-auth-secret=" + kSecret, "--realm=vodovorot.test", "--no-tls", "--no-dtls", "--no-cli",
             "--allow-loopback-peers", "--log-file=stdout", "--simple-log",
             "--pidfile=" + dir_.Path() + "/relay.pid", "--userdb=" + dir_.Path() + "/relay.db"},
            setup);
        close(out);
    }
    ~Relay() {
        kill(pid_, SIGTERM);
        test::WaitChild(pid_);
    }

    // Allocates relayed addresses with these credentials and sends a few
    // datagrams through them; true when they all came back.
    bool Carries(const std::string& username, const std::string& password) const {
        return Run({kTurnClient, "-u", username, "-w", password, "-p", port_, "-e", "127.0.0.1", "-n", "5",
                    "-m", "1", "-l", "100", "-y", "127.0.0.1"},
                   dir_.Path() + "/client.log") == 0;
    }
    std::string Log() const { return test::ReadWholeFile(dir_.Path() + "/relay.log"); }
    const std::string& Port() const { return port_; }

  private:
    test::TempDir dir_;
    std::string port_;
    pid_t pid_ = -1;
};

TEST(RelayCredentials, TheRelayTakesWhatTheServiceHandsAPlayerAndNothingElse) {
    ASSERT_EQ(access(kTurnServer, X_OK), 0) << "no coturn; scripts/deps.sh installs it";
    test::TempDir dir;
    const std::string secretFile = dir.Path() + "/turn.secret";
    std::ofstream(secretFile) << kSecret << "\n";
    Relay relay;
    test::ScoreServerProcess service(
        {"--turn-secret-file", secretFile, "--turn-uri", "turn:127.0.0.1:" + relay.Port()});
    DirectoryClient client(service.BaseUrl());
    const auto hosted = client.Announce({.name = "Relayed",
                                         .players = 1,
                                         .maxPlayers = 4,
                                         .port = 28461,
                                         .discoveryPort = 28460,
                                         .instance = {}});
    ASSERT_TRUE(hosted) << client.LastError();
    std::vector<DirectoryPeer> peers;
    const auto joined = client.Join(hosted->host.sessionId, "Guest", "", peers);
    ASSERT_TRUE(joined) << client.LastError();

    const auto host = client.Relay(hosted->host);
    ASSERT_TRUE(host) << client.LastError();
    EXPECT_EQ(host->uris, std::vector<std::string>{"turn:127.0.0.1:" + relay.Port()});
    // The relay may still be starting: its first yes is waited for, with a bound.
    bool carried = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !carried && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        carried = relay.Carries(host->username, host->password);
    ASSERT_TRUE(carried) << relay.Log();

    const auto guest = client.Relay(*joined);
    ASSERT_TRUE(guest) << client.LastError();
    EXPECT_TRUE(relay.Carries(guest->username, guest->password)) << relay.Log();

    EXPECT_FALSE(relay.Carries(guest->username, host->password));
    const int64_t past =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        60;
    const TurnCredentials expired = MakeTurnCredentials(kSecret, past, hosted->host.sessionId + ".host");
    EXPECT_FALSE(relay.Carries(expired.username, expired.password));
}

} // namespace
} // namespace vv
