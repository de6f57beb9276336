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
#include "support/turn_relay.h"

namespace vv {
namespace {

const std::string kSecret = "north-sea-relay-secret-0123456789abcdef";

TEST(RelayCredentials, TheRelayTakesWhatTheServiceHandsAPlayerAndNothingElse) {
    ASSERT_EQ(access(test::kTurnServer, X_OK), 0) << "no coturn; scripts/deps.sh installs it";
    test::TempDir dir;
    const std::string secretFile = dir.Path() + "/turn.secret";
    std::ofstream(secretFile) << kSecret << "\n";
    test::TurnRelay relay(kSecret);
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
    ASSERT_TRUE(relay.CarriesOnceUp(host->username, host->password)) << relay.Log();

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
