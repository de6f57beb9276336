/*
 * Runs a two-player session over loopback TCP/IP: the harness's game hosts through its own
 * transport, while a second transport in the test joins, exchanges records and then sees the host
 * leave. The join runs on a worker thread because the host only answers while the main thread
 * drives frames. The second transport is polled by hand, since the harness loop does not drive it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/harness.h"

namespace vv {
namespace {

using ::testing::ElementsAre;

// Opening on port 0 lets the system pick an unused port, which is read back; 0 is returned when
// the open fails.
uint16_t FreePort() {
    UdpSocket s;
    return s.Open(0, false) ? s.LocalPort() : 0;
}

// The game's records go out through its transport, the transport's events run
// when the main loop idles between frames, and the main menu leaves the session.
TEST(ShellSession, TheGameTalksThroughItsTransport) {
    test::Harness h;
    TDXPlay& play = *h->DXPlay1;
    EXPECT_EQ(h->net.link, &play);
    EXPECT_FALSE(h->net.link->IsOpen());

    // Both transports share the discovery port, so the joiner's listing reaches the host.
    const uint16_t discovery = FreePort();
    play.DiscoveryPort = discovery;
    play.TCPIPSetting.Port = FreePort();
    play.UseProvider(kTcpIpProviderName);
    play.OpenSession(true, "GAME", "Host");
    EXPECT_TRUE(h->net.link->IsOpen());
    EXPECT_TRUE(h->net.link->IsHost());
    std::vector<std::vector<uint8_t>> atHost;
    play.OnMessage = [&](auto&, const TDXPlayPlayer&, const uint8_t* data, std::size_t size) {
        atHost.emplace_back(data, data + size);
    };

    TDXPlay other;
    other.DiscoveryPort = discovery;
    other.TCPIPSetting.HostName = "127.0.0.1";
    other.UseProvider(kTcpIpProviderName);
    std::vector<std::vector<uint8_t>> atOther;
    std::vector<std::string> otherEvents;
    other.OnMessage = [&](auto&, const TDXPlayPlayer&, const uint8_t* data, std::size_t size) {
        atOther.emplace_back(data, data + size);
    };
    other.OnDeletePlayer = [&](auto&, const TDXPlayPlayer& p) { otherEvents.push_back("DEL " + p.Name); };
    // The game keeps running its frames while the other player joins.
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        // A loaded machine's listing may come back before the game answered.
        for (int tries = 0; tries < 5 && other.SessionNames().empty(); ++tries)
            other.ListSessions();
        if (!other.SessionNames().empty()) other.JoinSession(0, "Guest");
        // joined is set even when no session was listed or the join failed, so the frame loop
        // below always ends and the assert after it reports the failure.
        joined = true;
    });
    while (!joined)
        h.frames(1);
    joiner.join();
    ASSERT_TRUE(other.IsOpen());

    h->SendGameMessage(36, 0, 0, 0);
    h->SendPosition(300, 200);
    const uint8_t position[4] = {10, 0, 20, 0};
    other.SendData(0, position, sizeof position);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits for both records at the other side and the one at the host, with a 30-second limit so
    // a lost packet fails the expectations instead of hanging the test.
    while ((atOther.size() < 2 || atHost.empty()) && std::chrono::steady_clock::now() < until) {
        other.Poll();
        h.frames(1);
    }
    // SendPosition(300, 200) arrives as two little-endian 16-bit values: 300 is 0x012C, giving
    // 0x2C, 0x01, and 200 is 0xC8, 0x00.
    EXPECT_THAT(atOther, ElementsAre(std::vector<uint8_t>{36, 0, 0, 0, 0, 0, 0, 0},
                                     std::vector<uint8_t>{0x2C, 0x01, 0xC8, 0x00}));
    EXPECT_THAT(atHost, ElementsAre(std::vector<uint8_t>{10, 0, 20, 0}));

    h->BuildMainMenu();
    EXPECT_FALSE(h->net.link->IsOpen());
    const auto goneBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (otherEvents.empty() && std::chrono::steady_clock::now() < goneBy)
        other.Poll();
    EXPECT_THAT(otherEvents, ElementsAre("DEL Host"));
}

} // namespace
} // namespace vv
