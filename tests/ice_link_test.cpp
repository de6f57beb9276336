// ICE links carrying a real ENet conversation: two players exchange their
// descriptions (as they would through our service), the agents pick a path,
// and ENet's reliable, ordered messages go both ways over it - straight
// across, and through a real TURN relay with the credentials our service
// hands out.

#include <gtest/gtest.h>

#include <enet/enet.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "net/ice_link.h"
#include "store/directory_client.h"
#include "support/score_server_process.h"
#include "support/turn_relay.h"

namespace vv {
namespace {

// Polls `done` right away and then every 20 ms, for up to 30 seconds; it returns true on the first
// success and false only if the deadline passes first.
template <class Done> bool Eventually(Done done) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (done()) return true;
    return false;
}

// One player: an ENet host on loopback and its link to the other player.
struct Player {
    // Owned here and destroyed in the destructor, after the link.
    ENetHost* host = nullptr;
    uint16_t port = 0;
    std::unique_ptr<IceLink> link;
    // Null until Service sees a connect event; Send needs it set.
    ENetPeer* peer = nullptr;
    // Payloads in arrival order, which LinkAndTalk compares index by index.
    std::vector<std::string> received;

    // The zeroed address has port 0, so ENet binds an ephemeral loopback port for up to 4 peers on
    // 1 channel with no bandwidth limits. The bound port is then read back from the socket, so the
    // link is handed the real port.
    Player(bool controlling, const IceServers& servers) {
        ENetAddress a{};
        enet_address_set_host(&a, "127.0.0.1");
        host = enet_host_create(&a, 4, 1, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        port = bound.port;
        link = std::make_unique<IceLink>(controlling, servers, port);
    }
    ~Player() {
        // The link is dropped before the host whose port it was given is destroyed.
        link.reset();
        enet_host_destroy(host);
    }
    // Drains every event already pending without waiting (timeout 0). Received data is copied into
    // a string before the packet is freed.
    void Service() {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) peer = e.peer;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength);
                enet_packet_destroy(e.packet);
            }
        }
    }
    void Send(const std::string& text) {
        // Reliable on channel 0, so ENet delivers these in order or not at all.
        enet_peer_send(peer, 0, enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE));
    }
};

// Links the two through their descriptions, then talks: 200 reliable
// messages each way, all of them there and in order.
void LinkAndTalk(Player& host, Player& joiner, LinkPath expected) {
    ASSERT_TRUE(host.link->Ok());
    ASSERT_TRUE(joiner.link->Ok());
    // Descriptions appear asynchronously, so both are awaited before either is read.
    ASSERT_TRUE(Eventually([&] { return host.link->LocalDescription() && joiner.link->LocalDescription(); }));
    EXPECT_LE(host.link->LocalDescription()->size(), 1024u) << "fits the directory's candidates field";
    // Each side takes the other's description. Only then can the agents check pairs and pick a
    // path.
    ASSERT_TRUE(host.link->SetRemoteDescription(*joiner.link->LocalDescription()));
    ASSERT_TRUE(joiner.link->SetRemoteDescription(*host.link->LocalDescription()));
    // On timeout the message shows both Failed flags side by side, host first.
    ASSERT_TRUE(Eventually([&] {
        return host.link->Path() != LinkPath::None && joiner.link->Path() != LinkPath::None;
    })) << "failed: "
        << host.link->Failed() << joiner.link->Failed();

    // The joiner's ENet reaches the host at the link's loopback port.
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    // The joiner dials the link's shim port, not the host's ENet port, so every ENet datagram
    // crosses the ICE path.
    to.port = joiner.link->ShimPort();
    enet_host_connect(joiner.host, &to, 1, 0);
    // Both hosts are serviced in each poll, because the ENet handshake only advances while each
    // side pumps its own events.
    ASSERT_TRUE(Eventually([&] {
        host.Service();
        joiner.Service();
        return host.peer && joiner.peer && joiner.peer->state == ENET_PEER_STATE_CONNECTED;
    }));
    std::vector<std::string> sent;
    // All 400 sends are queued before any servicing, so ordering is tested under a burst. For
    // example, i = 7 sends "h message 7" and "j message 7".
    for (int i = 0; i < 200; ++i) {
        sent.push_back("message " + std::to_string(i));
        host.Send("h " + sent.back());
        joiner.Send("j " + sent.back());
    }
    // At least 200 each, so the index loop below stays in range.
    ASSERT_TRUE(Eventually([&] {
        host.Service();
        joiner.Service();
        return host.received.size() >= 200 && joiner.received.size() >= 200;
    }));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(joiner.received[i], "h " + sent[i]);
        EXPECT_EQ(host.received[i], "j " + sent[i]);
    }
    // The path is checked only after the traffic, so it must not have changed while the messages
    // were carried.
    EXPECT_EQ(host.link->Path(), expected);
    EXPECT_EQ(joiner.link->Path(), expected);
    EXPECT_FALSE(host.link->Failed());
    EXPECT_FALSE(joiner.link->Failed());
}

class IceLinkTest : public ::testing::Test {
  protected:
    // ENet is set up and torn down around every test of this fixture.
    void SetUp() override { enet_initialize(); }
    void TearDown() override { enet_deinitialize(); }
};

TEST_F(IceLinkTest, PlayersOnOneNetworkLinkDirectly) {
    IceServers servers;
    // With only a loopback address and no TURN server, only host candidates exist, so Direct is
    // the only path possible.
    servers.localAddresses = {"127.0.0.1"};
    Player host(true, servers), joiner(false, servers);
    LinkAndTalk(host, joiner, LinkPath::Direct);
}

TEST_F(IceLinkTest, ARelayedLinkCarriesTheSameConversation) {
    // Fails, rather than skips, when the coturn binary is not executable.
    ASSERT_EQ(access(test::kTurnServer, X_OK), 0) << "no coturn; scripts/deps.sh installs it";
    const std::string secret = "north-sea-relay-secret-0123456789abcdef";
    test::TempDir dir;
    // The same secret reaches both the relay and the service, so credentials the service derives
    // are ones the relay accepts.
    std::ofstream(dir.Path() + "/turn.secret") << secret << "\n";
    test::TurnRelay relay(secret);
    test::ScoreServerProcess service(
        {"--turn-secret-file", dir.Path() + "/turn.secret", "--turn-uri", "turn:127.0.0.1:" + relay.Port()});

    // Each player's credentials come from our service, for its own name.
    DirectoryClient client(service.BaseUrl());
    const auto hosted = client.Announce(
        {.name = "Relayed", .players = 1, .maxPlayers = 4, .port = 1, .discoveryPort = 1, .instance = {}});
    ASSERT_TRUE(hosted) << client.LastError();
    std::vector<DirectoryPeer> peers;
    const auto joined = client.Join(hosted->host.sessionId, "Guest", "", peers);
    ASSERT_TRUE(joined) << client.LastError();
    // relayOnly rules out the direct pair, so the link must go through the relay. Missing
    // credentials or URIs leave the TURN fields unset, and that is flagged by EXPECT.
    auto serversFor = [&](const Membership& m) {
        const auto credentials = client.Relay(m);
        EXPECT_TRUE(credentials) << client.LastError();
        IceServers s;
        s.localAddresses = {"127.0.0.1"};
        s.relayOnly = true;
        if (!credentials || credentials->uris.empty()) return s;
        // Only the first listed URI is used; ParseIceUri yields host and port.
        const auto uri = ParseIceUri(credentials->uris[0], "turn");
        EXPECT_TRUE(uri) << credentials->uris[0];
        if (!uri) return s;
        s.turnHost = uri->first;
        s.turnPort = uri->second;
        s.turnUsername = credentials->username;
        s.turnPassword = credentials->password;
        return s;
    };
    const IceServers hostServers = serversFor(hosted->host);
    const IceServers joinerServers = serversFor(*joined);
    // Confirms the relay accepts the host's credentials before any link is built, and prints the
    // relay log otherwise.
    ASSERT_TRUE(relay.CarriesOnceUp(hostServers.turnUsername, hostServers.turnPassword)) << relay.Log();

    Player host(true, hostServers), joiner(false, joinerServers);
    LinkAndTalk(host, joiner, LinkPath::Relay);
}

// The agent checks no pair at all when the other side offers only addresses
// of another family, so it never says the link failed: the link does, in time.
TEST_F(IceLinkTest, ALinkWithNothingToCheckFailsOnceGivenUp) {
    IceServers servers;
    servers.localAddresses = {"127.0.0.1"};
    // 500 ms before the link gives up when no path appears. Eventually's 30-second budget covers
    // it easily.
    servers.noPathAfter = std::chrono::milliseconds(500);
    // Non-controlling, with 1 as its port.
    IceLink link(false, servers, 1);
    ASSERT_TRUE(link.Ok());
    ASSERT_TRUE(link.SetRemoteDescription("m=application 9 ICE/SDP|c=IN IP6 ::1|a=ice-ufrag:Kx4q|"
                                          "a=ice-pwd:Qb0mC8Xn3wLr5TzYv2HsJd|"
                                          "a=candidate:1 1 UDP 2015364095 ::1 40430 typ host|"));
    EXPECT_TRUE(Eventually([&] { return link.Failed(); }));
    // A failed link reports no path.
    EXPECT_EQ(link.Path(), LinkPath::None);
}

// Only "turn:" URIs with a non-empty host and a numeric port from 1 to 65535 parse. A trailing
// "?transport=udp" query is dropped from the port.
TEST(IceUri, TakesTheRelayAddressesOurServiceLists) {
    struct Case {
        const char* uri;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"turn:relay.example.org:3478", true, "relay.example.org", 3478},
        {"turn:127.0.0.1:49152?transport=udp", true, "127.0.0.1", 49152},
        {"stun:127.0.0.1:3478", false, "", 0},
        {"turn:relay.example.org", false, "", 0},
        {"turn::3478", false, "", 0},
        {"turn:relay:0", false, "", 0},
        {"turn:relay:65536", false, "", 0},
        {"turn:relay:34x8", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const auto parsed = ParseIceUri(c.uri, "turn");
        // ASSERT stops at the first case whose acceptance differs; SCOPED_TRACE names that case's
        // URI.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (!parsed) continue;
        EXPECT_EQ(parsed->first, c.host);
        EXPECT_EQ(parsed->second, c.port);
    }
}

} // namespace
} // namespace vv
