#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "net/dxplay.h"
#include "net/net_service.h"

namespace vv {
namespace {

using ::testing::ElementsAre;

// A free port picked by the system, so tests running side by side never meet.
uint16_t FreeUdpPort() {
    UdpSocket s;
    if (!s.Open(0, false)) return 0;
    return s.LocalPort();
}

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// One player: a transport on loopback that writes its events down as text.
struct Peer {
    TDXPlay play;
    std::vector<std::string> events;
    std::vector<std::string> messages; // "from: payload"

    explicit Peer(uint16_t discoveryPort) {
        play.DiscoveryPort = discoveryPort;
        play.BroadcastAddresses = {"127.255.255.255"};
        play.OnOpen = [this](auto&) { events.push_back("OPEN"); };
        play.OnClose = [this](auto&) { events.push_back("CLOSE"); };
        play.OnSessionLost = [this](auto&) { events.push_back("LOST"); };
        play.OnAddPlayer = [this](auto&, const TDXPlayPlayer& p) { events.push_back("ADD " + p.Name); };
        play.OnDeletePlayer = [this](auto&, const TDXPlayPlayer& p) { events.push_back("DEL " + p.Name); };
        play.OnMessage = [this](auto&, const TDXPlayPlayer& from, const uint8_t* data, std::size_t size) {
            messages.push_back(from.Name + ": " + std::string(reinterpret_cast<const char*>(data), size));
        };
    }
    void Host(const std::string& session, const std::string& player, uint16_t port = 0) {
        play.TCPIPSetting.Port = port ? port : FreeUdpPort();
        play.UseProvider(kTcpIpProviderName);
        play.OpenSession(true, session, player);
    }
    void List(const std::string& hostName = " ") {
        play.UseProvider(kTcpIpProviderName);
        play.TCPIPSetting.HostName = hostName;
        play.ListSessions();
    }
    void Send(const std::string& text, uint32_t target = 0) {
        play.SendData(target, text.data(), text.size());
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const TDXPlayPlayer& p : play.Players())
            out.push_back(p.Name);
        return out;
    }
};

class DXPlayTest : public ::testing::Test {
  protected:
    uint16_t discoveryPort = FreeUdpPort();
    std::deque<Peer> peers;

    Peer& Add() { return peers.emplace_back(discoveryPort); }
    void PollAll() {
        for (Peer& p : peers)
            p.play.Poll();
    }
    // Polls every player until `done` holds or the time is up; the default is
    // for a busy machine, where what takes milliseconds alone may take seconds.
    bool PollUntil(const std::function<bool()>& done, int ms = 30000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            PollAll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // A joiner that lists and joins while the others keep polling, as they would
    // in their own processes.
    void JoinWhilePolling(Peer& joiner, std::function<void()> join) {
        bool finished = false;
        std::thread others([&] {
            while (!__atomic_load_n(&finished, __ATOMIC_ACQUIRE)) {
                for (Peer& p : peers)
                    if (&p != &joiner) p.play.Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        try {
            join();
        } catch (...) {
            __atomic_store_n(&finished, true, __ATOMIC_RELEASE);
            others.join();
            throw;
        }
        __atomic_store_n(&finished, true, __ATOMIC_RELEASE);
        others.join();
    }
    void Join(Peer& joiner, const std::string& session, const std::string& player,
              const std::string& at = " ") {
        JoinWhilePolling(joiner, [&] {
            // A listing on a loaded machine may come back before the host's
            // answer did: ask again, as a player would.
            for (int tries = 0; tries < 5; ++tries) {
                joiner.List(at);
                const auto& rows = joiner.play.SessionNames();
                if (std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.Name == session; }))
                    break;
            }
            joiner.play.OpenSession(false, session, player);
        });
    }
    // Alice hosts "GAME", then Bob and Carol join: peers 0, 1 and 2. True once
    // Alice and Bob both list all three.
    bool AliceBobAndCarol() {
        Peer& a = Add();
        a.Host("GAME", "Alice");
        Peer& b = Add();
        Join(b, "GAME", "Bob");
        Peer& c = Add();
        Join(c, "GAME", "Carol");
        return PollUntil([&] { return a.play.Players().Count() == 3 && b.play.Players().Count() == 3; });
    }
    // A session service of our own, joining "GAME" as the game would.
    ServiceSettings JoinerSettings(uint32_t id, const std::string& name) const {
        ServiceSettings settings;
        settings.app = *ParseGuid(kGameGuid);
        settings.port = 0;
        settings.discoveryPort = discoveryPort;
        settings.sessionName = "GAME";
        settings.localId = id;
        settings.localName = name;
        return settings;
    }
    static int Count(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
    }
    // `p`'s list without `p` itself and without `left`.
    static std::vector<std::string> Others(const Peer& p, const Peer& left) {
        std::vector<std::string> out;
        for (const std::string& name : p.Names())
            if (name != p.Names()[0] && name != left.Names()[0]) out.push_back(name);
        return out;
    }
};

// "a1000", "a1001", ...: numbered so order can be checked.
std::string Numbered(char prefix, int i) {
    std::string s(1, prefix);
    s += std::to_string(1000 + i);
    return s;
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDXPlayError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(DXPlayTest, OperationsFailWithTheirMessages) {
    Peer& p = Add();
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {"list unconnected", [&] { p.play.ListSessions(); }, "TDXPlay component is not connected now."},
        {"open unconnected", [&] { p.play.OpenSession(true, "GAME", "Me"); },
         "TDXPlay component is not connected now."},
        {"unknown provider", [&] { p.play.UseProvider("Modem"); }, "Provider 'Modem' not found"},
        {"unknown provider identifier",
         [&] { p.play.UseProvider(*ParseGuid("{00000000-0000-0000-0000-0000000000AB}")); },
         "Provider '{00000000-0000-0000-0000-0000000000AB}' not found"},
        {"no player name",
         [&] {
             p.play.UseProvider(kTcpIpProviderName);
             p.play.OpenSession(true, "GAME", "");
         },
         "Player name is not specified"},
        {"no session name",
         [&] {
             p.play.UseProvider(kTcpIpProviderName);
             p.play.OpenSession(true, "", "Me");
         },
         "Session name is not specified"},
        {"join a session nobody hosts",
         [&] {
             p.List();
             p.play.OpenSession(false, "GAME", "Me");
         },
         "Session 'GAME' not found"},
        {"join a row past the list",
         [&] {
             p.List();
             p.play.JoinSession(0, "Me");
         },
         "Session '0' not found"},
        {"a broken application identifier",
         [&] {
             p.play.GUID = "not a guid";
             p.play.UseProvider(kTcpIpProviderName);
         },
         "DirectPlay cannot be initialized"},
    };
    for (auto& c : cases) {
        p.play.GUID = kGameGuid;
        EXPECT_EQ(ErrorOf(c.action), c.message) << c.what;
        EXPECT_FALSE(p.play.IsOpen()) << c.what;
    }
    EXPECT_TRUE(p.events.empty());
    EXPECT_EQ(p.play.ProviderName(), "");
    // The provider the game means is found by its identifier as well as by name.
    p.play.GUID = kGameGuid;
    p.play.UseProvider(kTcpIpProvider);
    EXPECT_EQ(p.play.ProviderName(), kTcpIpProviderName);
    EXPECT_NO_THROW(p.play.ListSessions());
}

TEST_F(DXPlayTest, SendDataChecksSizeAndDoesNothingWhenClosed) {
    Peer& p = Add();
    EXPECT_NO_THROW(p.Send("ab")); // closed: dropped without a word
    p.Host("GAME", "Me");
    EXPECT_EQ(ErrorOf([&] { p.Send("abc"); }), "The message form is illegal");
    const std::vector<uint8_t> huge(kMaxDataBytes + 1);
    EXPECT_EQ(ErrorOf([&] { p.play.SendData(0, huge.data(), huge.size()); }), "The message form is illegal");
    EXPECT_NO_THROW(p.Send("abcd"));
    // To oneself: delivered before SendData returns, with oneself as sender.
    p.Send("self", p.play.LocalPlayer()->Id);
    EXPECT_THAT(p.messages, ElementsAre("Me: self"));
}

TEST_F(DXPlayTest, CreatorIsHostAndHearsOpenThenItself) {
    Peer& p = Add();
    p.Host("GAME", "Alice");
    EXPECT_TRUE(p.play.IsOpen());
    EXPECT_TRUE(p.play.IsHost());
    EXPECT_TRUE(p.play.OpenEventRaised());
    EXPECT_EQ(p.play.OpenSessionName(), "GAME");
    EXPECT_THAT(p.events, ElementsAre("OPEN", "ADD Alice"));
    ASSERT_EQ(p.play.Players().Count(), 1);
    EXPECT_FALSE(p.play.Players()[0].IsRemote);
    EXPECT_NE(p.play.LocalPlayer()->Id, 0u);
    EXPECT_EQ(p.play.Players().IndexOf(p.play.LocalPlayer()->Id), 0);
    EXPECT_EQ(p.play.Players().IndexOf(12345), -1);

    // Closing raises OnClose once and releases the connection.
    p.play.CloseSession();
    p.play.CloseSession();
    EXPECT_THAT(p.events, ElementsAre("OPEN", "ADD Alice", "CLOSE"));
    EXPECT_FALSE(p.play.IsOpen());
    EXPECT_FALSE(p.play.IsHost());
    EXPECT_EQ(p.play.Players().Count(), 0);
    EXPECT_EQ(p.play.ProviderName(), "");
    EXPECT_EQ(ErrorOf([&] { p.play.ListSessions(); }), "TDXPlay component is not connected now.");
}

TEST_F(DXPlayTest, JoinersSeeEveryoneWithThemselvesFirst) {
    Peer& a = Add();
    a.play.MaxPlayers = 6;
    a.Host("GAME", "Alice");
    Peer& b = Add();
    JoinWhilePolling(b, [&] { b.List(); });
    ASSERT_EQ(b.play.SessionNames().size(), 1u);
    const TDXPlaySession row = b.play.SessionNames()[0];
    EXPECT_EQ(row.Name, "GAME");
    EXPECT_EQ(row.Players, 1);
    EXPECT_EQ(row.MaxPlayers, 6);
    EXPECT_EQ(row.HostIpv4, kLoopback);
    EXPECT_EQ(row.HostPort, a.play.SessionPort());
    Join(b, "GAME", "Bob");
    Peer& c = Add();
    Join(c, "GAME", "Carol", "127.0.0.1"); // asked directly this time

    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 3 && b.play.Players().Count() == 3; }));
    EXPECT_THAT(a.Names(), ElementsAre("Alice", "Bob", "Carol"));
    EXPECT_THAT(b.Names(), ElementsAre("Bob", "Alice", "Carol"));
    EXPECT_THAT(c.Names(), ElementsAre("Carol", "Alice", "Bob"));
    EXPECT_TRUE(a.play.IsHost());
    EXPECT_FALSE(b.play.IsHost());
    EXPECT_FALSE(c.play.IsHost());
    EXPECT_TRUE(c.play.Players()[1].IsRemote);
    // Players already there raise no OnAddPlayer on the joiner; later ones do.
    EXPECT_THAT(a.events, ElementsAre("OPEN", "ADD Alice", "ADD Bob", "ADD Carol"));
    EXPECT_THAT(b.events, ElementsAre("OPEN", "ADD Bob", "ADD Carol"));
    EXPECT_THAT(c.events, ElementsAre("OPEN", "ADD Carol"));
    // Every player knows everyone by the same identifier.
    for (Peer* p : {&a, &b, &c})
        for (Peer* q : {&a, &b, &c})
            EXPECT_GE(q->play.Players().IndexOf(p->play.LocalPlayer()->Id), 0);
}

// Two players joining at the same moment still end up linked to each other,
// whichever of them the host lets in first. The one let in first may be slow to
// answer the other's greeting (still joining, or its loop not yet running):
// the later one must not give up on it for that.
TEST_F(DXPlayTest, SimultaneousJoinersMeetEachOther) {
    const struct {
        const char* what;
        bool carolAdmittedFirst; // and not polled at all while Bob joins
    } cases[] = {
        {"both at once", false},
        {"Carol first, silent while Bob joins", true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        peers.clear();
        Peer& a = Add();
        a.Host("GAME", "Alice");
        std::atomic<int> admitted{0}; // counted from here on, so Alice is not
        a.play.OnAddPlayer = [&](auto&, const TDXPlayPlayer& p) {
            a.events.push_back("ADD " + p.Name);
            ++admitted;
        };
        Peer& b = Add();
        Peer& c = Add();
        for (Peer* p : {&b, &c})
            JoinWhilePolling(*p, [&] { p->List(); });
        std::atomic<bool> hostDone{false}, carolDone{false};
        std::string carolError;
        std::thread host([&] {
            while (!hostDone) {
                a.play.Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        std::thread second([&] {
            carolError = ErrorOf([&] { c.play.JoinSession(0, "Carol"); });
            carolDone = true;
        });
        if (t.carolAdmittedFirst) {
            while (!carolDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Carol is in before Bob asks; the host's game hears of her soon.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (admitted.load() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(admitted.load(), 1);
        }
        b.play.JoinSession(0, "Bob");
        while (!carolDone) { // Bob answers Carol's greeting if she has heard of him
            b.play.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        second.join();
        hostDone = true;
        host.join();
        EXPECT_EQ(carolError, "(no error)");
        ASSERT_TRUE(PollUntil([&] {
            return a.play.Players().Count() == 3 && b.play.Players().Count() == 3 &&
                   c.play.Players().Count() == 3;
        }));
        EXPECT_EQ(b.Names()[1], "Alice");
        EXPECT_EQ(c.Names()[1], "Alice");
        if (t.carolAdmittedFirst) {
            // Slow to answer or not, Carol was in before Bob: he finds her there.
            EXPECT_THAT(b.Names(), ElementsAre("Bob", "Alice", "Carol"));
            EXPECT_THAT(b.events, ElementsAre("OPEN", "ADD Bob"));
        }
        // Whoever was let in first, everyone lists the others in that order.
        EXPECT_EQ(Others(b, a), Others(a, b));
        EXPECT_EQ(Others(c, a), Others(a, c));
        b.Send("from bob");
        c.Send("from carol");
        ASSERT_TRUE(PollUntil([&] { return b.messages.size() == 1 && c.messages.size() == 1; }));
        EXPECT_THAT(b.messages, ElementsAre("Carol: from carol"));
        EXPECT_THAT(c.messages, ElementsAre("Bob: from bob"));
    }
}

TEST_F(DXPlayTest, MessagesArriveCompleteAndInOrderToAllOrToOne) {
    ASSERT_TRUE(AliceBobAndCarol());
    Peer &a = peers[0], &b = peers[1], &c = peers[2];

    const int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        a.Send(Numbered('a', i));
        b.Send(Numbered('b', i));
        if (i % 16 == 0) PollAll();
    }
    c.Send("only-bob", b.play.LocalPlayer()->Id);
    ASSERT_TRUE(PollUntil([&] {
        return c.messages.size() == 2 * kCount && b.messages.size() == kCount + 1 &&
               a.messages.size() == kCount;
    }));
    // Per sender, in the order sent.
    for (Peer* p : {&b, &c}) {
        std::vector<std::string> fromAlice;
        for (auto& m : p->messages)
            if (m.rfind("Alice: ", 0) == 0) fromAlice.push_back(m.substr(7));
        ASSERT_EQ(fromAlice.size(), size_t(kCount));
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(fromAlice[i], Numbered('a', i));
    }
    EXPECT_EQ(Count(b.messages, "Carol: only-bob"), 1);
    EXPECT_EQ(Count(a.messages, "Carol: only-bob"), 0);
    EXPECT_EQ(Count(a.messages, "Alice: a1000"), 0); // never to oneself unless asked
    EXPECT_EQ(a.messages.size(), size_t(kCount));
}

// A joiner that speaks the session protocol by hand, so that a test can hold
// its greetings back and send them in any order.
struct HandJoiner {
    static constexpr uint32_t kLinkMark = 0x314C5656;
    ENetHost* host = enet_host_create(nullptr, 8, 2, 0, 0);
    uint32_t id;
    std::string name;
    uint32_t seq = 0;
    std::function<void()> pollOthers;

    HandJoiner(uint32_t id, std::string name, std::function<void()> pollOthers)
        : id(id), name(std::move(name)), pollOthers(std::move(pollOthers)) {
        if (host) host->checksum = enet_crc32;
    }
    ~HandJoiner() {
        if (host) enet_host_destroy(host);
    }
    uint16_t Port() const {
        ENetAddress a{};
        enet_socket_get_address(host->socket, &a);
        return a.port;
    }
    // Links to `port` and says `hello`; returns the first answer that is not a
    // beat, or nothing within `patience`.
    std::optional<std::vector<uint8_t>> Ask(uint16_t port, const std::vector<uint8_t>& hello,
                                            std::chrono::milliseconds patience = std::chrono::seconds(30)) {
        ENetAddress address{htonl(INADDR_LOOPBACK), port};
        ENetPeer* peer = enet_host_connect(host, &address, 2, kLinkMark);
        const auto until = std::chrono::steady_clock::now() + patience;
        while (peer && std::chrono::steady_clock::now() < until) {
            pollOthers();
            ENetEvent ev;
            if (enet_host_service(host, &ev, 2) <= 0) continue;
            if (ev.peer != peer) {
                // Beats from a peer asked earlier still arrive; they are ours to free.
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                continue;
            }
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                enet_peer_send(peer, 0,
                               enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
                enet_host_flush(host);
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                std::vector<uint8_t> answer(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                if (!ParseBeat(answer)) return answer;
            } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
};

// The host lets three players in one after another; their greetings reach the
// other member in the opposite order. Everyone still lists them in the order
// the host let them in, and the member hears of them in that order.
TEST_F(DXPlayTest, LateGreetingsDoNotReorderThePlayers) {
    Peer& a = Add();
    a.Host("GAME", "Alice");
    Peer& m = Add();
    Join(m, "GAME", "Mia");
    Peer& lister = Add();
    JoinWhilePolling(lister, [&] { lister.List(); });
    ASSERT_EQ(lister.play.SessionNames().size(), 1u);
    const NetGuid instance = lister.play.SessionNames()[0].Instance;

    std::deque<HandJoiner> joiners;
    for (int i = 1; i <= 3; ++i) {
        HandJoiner& j = joiners.emplace_back(uint32_t(7000 + i), "J" + std::to_string(i), [&] { PollAll(); });
        ASSERT_TRUE(j.host);
        const auto answer = j.Ask(a.play.SessionPort(),
                                  EncodeJoin({*ParseGuid(kGameGuid), instance, j.id, j.Port(), j.name}));
        ASSERT_TRUE(answer);
        const auto welcome = ParseWelcome(*answer);
        ASSERT_TRUE(welcome);
        j.seq = welcome->seq;
    }
    for (auto j = joiners.rbegin(); j != joiners.rend(); ++j) {
        const auto answer =
            j->Ask(m.play.SessionPort(), EncodeHello({instance, j->id, j->seq, j->Port(), j->name}));
        ASSERT_TRUE(answer);
        EXPECT_TRUE(ParseHelloAck(*answer)) << j->name;
    }
    PollAll();
    EXPECT_THAT(a.Names(), ElementsAre("Alice", "Mia", "J1", "J2", "J3"));
    EXPECT_THAT(m.Names(), ElementsAre("Mia", "Alice", "J1", "J2", "J3"));
    EXPECT_THAT(m.events, ElementsAre("OPEN", "ADD Mia", "ADD J1", "ADD J2", "ADD J3"));
}

// Knowing a session's identifier is not enough: a member takes no one the host
// has not let in, and the host takes no one past the session's limit.
TEST_F(DXPlayTest, OnlyTheHostLetsPlayersIn) {
    Peer& a = Add();
    a.play.MaxPlayers = 3;
    a.Host("GAME", "Alice");
    Peer& m = Add();
    Join(m, "GAME", "Mia");
    Peer& lister = Add();
    JoinWhilePolling(lister, [&] { lister.List(); });
    ASSERT_EQ(lister.play.SessionNames().size(), 1u);
    const NetGuid instance = lister.play.SessionNames()[0].Instance;

    HandJoiner intruder(9001, "Intruder", [&] { PollAll(); });
    // Greeting a member straight away, with a made-up place in the order. A
    // slow machine may only make this pass where it should fail, never fail.
    EXPECT_FALSE(intruder.Ask(m.play.SessionPort(),
                              EncodeHello({instance, intruder.id, 5, intruder.Port(), "Intruder"}),
                              std::chrono::seconds(2)));
    // Asking a member that is not the host to come in.
    const auto notHost =
        intruder.Ask(m.play.SessionPort(),
                     EncodeJoin({*ParseGuid(kGameGuid), instance, intruder.id, intruder.Port(), "Intruder"}));
    ASSERT_TRUE(notHost);
    EXPECT_EQ(ParseRefuse(*notHost), RefuseReason::NotHost);
    // The host lets one more in, then the session is full.
    HandJoiner third(9002, "Third", [&] { PollAll(); });
    const auto welcome = third.Ask(
        a.play.SessionPort(), EncodeJoin({*ParseGuid(kGameGuid), instance, third.id, third.Port(), "Third"}));
    ASSERT_TRUE(welcome);
    ASSERT_TRUE(ParseWelcome(*welcome));
    const auto full =
        intruder.Ask(a.play.SessionPort(),
                     EncodeJoin({*ParseGuid(kGameGuid), instance, intruder.id, intruder.Port(), "Intruder"}));
    ASSERT_TRUE(full);
    EXPECT_EQ(ParseRefuse(*full), RefuseReason::Full);
    // Mia hears of Third from the host, which may take a moment on a busy machine.
    PollUntil([&] { return m.play.Players().Count() == 3; });
    EXPECT_THAT(a.Names(), ElementsAre("Alice", "Mia", "Third"));
    EXPECT_THAT(m.Names(), ElementsAre("Mia", "Alice", "Third"));
}

TEST_F(DXPlayTest, JoiningTakesTheChosenRowNotTheFirstOfThatName) {
    Peer& first = Add();
    first.Host("GAME", "First");
    Peer& second = Add();
    second.Host("GAME", "Second");
    Peer& j = Add();
    JoinWhilePolling(j, [&] { j.List(); });
    const auto rows = j.play.SessionNames();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "GAME");
    EXPECT_EQ(rows[1].Name, "GAME");
    EXPECT_NE(rows[0].Instance, rows[1].Instance);
    const std::size_t secondRow = rows[0].HostPort == second.play.SessionPort() ? 0 : 1;
    JoinWhilePolling(j, [&] { j.play.JoinSession(secondRow, "Joe"); });
    EXPECT_THAT(j.Names(), ElementsAre("Joe", "Second"));
    ASSERT_TRUE(PollUntil([&] { return second.play.Players().Count() == 2; }));
    EXPECT_EQ(first.play.Players().Count(), 1);
}

TEST_F(DXPlayTest, FullSessionsAreListedAsFullAndRefuseLateJoiners) {
    Peer& a = Add();
    a.play.MaxPlayers = 6;
    a.Host("GAME", "Alice");
    for (int i = 0; i < 4; ++i)
        Join(Add(), "GAME", "P" + std::to_string(i));
    Peer& f = Add();
    Peer& g = Add();
    // Both list while there is still room; only the first to join gets in.
    JoinWhilePolling(f, [&] { f.List(); });
    JoinWhilePolling(g, [&] { g.List(); });
    ASSERT_EQ(g.play.SessionNames().size(), 1u);
    JoinWhilePolling(f, [&] { f.play.JoinSession(0, "Fifth"); });
    EXPECT_EQ(ErrorOf([&] { JoinWhilePolling(g, [&] { g.play.JoinSession(0, "Seventh"); }); }),
              "Session GAME is full");
    EXPECT_FALSE(g.play.IsOpen());
    EXPECT_TRUE(g.events.empty());
    Peer& h = Add();
    JoinWhilePolling(h, [&] { h.List(); });
    ASSERT_EQ(h.play.SessionNames().size(), 1u) << "listed, so the lister can say why there is no room";
    EXPECT_TRUE(h.play.SessionNames()[0].Full());
    EXPECT_EQ(h.play.SessionNames()[0].Players, 6);
    EXPECT_EQ(h.play.SessionNames()[0].MaxPlayers, 6);
    EXPECT_FALSE(h.play.SessionNames()[0].InPlay);
    ASSERT_TRUE(PollUntil([&] { return f.play.Players().Count() == 6; }));
    EXPECT_EQ(a.play.Players().Count(), 6);
    EXPECT_EQ(Count(a.events, "ADD Seventh"), 0);
}

TEST_F(DXPlayTest, LeavingIsSeenAsDeletedAndTheHostRoleMovesToTheEarliest) {
    ASSERT_TRUE(AliceBobAndCarol());
    Peer &a = peers[0], &b = peers[1], &c = peers[2];

    a.play.CloseSession();
    ASSERT_TRUE(PollUntil([&] { return b.play.Players().Count() == 2 && c.play.Players().Count() == 2; }));
    EXPECT_TRUE(b.play.IsHost());
    EXPECT_FALSE(c.play.IsHost());
    EXPECT_EQ(Count(c.events, "DEL Alice"), 1);
    EXPECT_EQ(Count(c.events, "LOST"), 0); // a goodbye is not a lost line
    EXPECT_TRUE(c.play.IsOpen());

    // The new host answers listings, and a newcomer meets both who are left.
    Peer& d = Add();
    Join(d, "GAME", "Dave");
    EXPECT_THAT(d.Names(), ElementsAre("Dave", "Bob", "Carol"));
    ASSERT_TRUE(PollUntil([&] { return c.play.Players().Count() == 3 && b.play.Players().Count() == 3; }));
    d.Send("hey!");
    ASSERT_TRUE(PollUntil([&] { return b.messages.size() == 1 && c.messages.size() == 1; }));
    EXPECT_THAT(c.messages, ElementsAre("Dave: hey!"));
}

// A client whose line is cut: the others see it deleted, it sees the session
// lost, then closed.
TEST_F(DXPlayTest, ACutLineLosesTheSessionForThatPlayerOnly) {
    ASSERT_TRUE(AliceBobAndCarol());
    Peer &a = peers[0], &b = peers[1], &c = peers[2];

    c.play.DropLine();
    ASSERT_TRUE(PollUntil([&] { return !c.play.IsOpen(); }));
    EXPECT_THAT(c.events, ElementsAre("OPEN", "ADD Carol", "LOST", "CLOSE"));
    ASSERT_TRUE(PollUntil([&] { return Count(a.events, "DEL Carol") && Count(b.events, "DEL Carol"); }));
    EXPECT_TRUE(a.play.IsOpen());
    EXPECT_TRUE(b.play.IsOpen());
    EXPECT_EQ(Count(a.events, "LOST") + Count(b.events, "LOST"), 0);
    EXPECT_THAT(b.Names(), ElementsAre("Bob", "Alice"));
}

// Everyone else vanishes without a goodbye: the one left stays in the session,
// alone and host, whether it hosted all along or the host was the one to go.
TEST_F(DXPlayTest, ThePlayerLeftAloneStaysAsHost) {
    for (const bool hostSurvives : {true, false}) {
        SCOPED_TRACE(hostSurvives ? "the client dies" : "the host dies");
        peers.clear();
        Peer& a = Add();
        a.Host("GAME", "Alice");
        Peer& b = Add();
        Join(b, "GAME", "Bob");
        ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 2; }));
        Peer& survivor = hostSurvives ? a : b;
        Peer& victim = hostSurvives ? b : a;
        victim.play.DropLine();
        const std::string gone = "DEL " + victim.Names()[0];
        ASSERT_TRUE(PollUntil([&] { return Count(survivor.events, gone) == 1; }));
        EXPECT_TRUE(survivor.play.IsOpen());
        EXPECT_TRUE(survivor.play.IsHost());
        EXPECT_EQ(Count(survivor.events, "LOST"), 0);
        EXPECT_EQ(survivor.Names(), std::vector<std::string>{survivor.play.LocalPlayer()->Name});
        // Still a session others can find and join.
        Peer& c = Add();
        Join(c, "GAME", "Carol");
        EXPECT_THAT(c.Names(), ElementsAre("Carol", survivor.play.LocalPlayer()->Name));
    }
}

// A player whose game is held up (a modal box, a dragged window) takes no
// events for a while; its links live on, and what was said meanwhile arrives
// afterwards, in order.
TEST_F(DXPlayTest, APlayerWhoseGameStallsStaysAndHearsEverythingAfterwards) {
    Peer& a = Add();
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Join(b, "GAME", "Bob");
    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 2; }));
    int sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < until) {
        a.Send(Numbered('a', sent++));
        a.play.Poll(); // Bob takes nothing all this while
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Count(a.events, "DEL Bob"), 0);
    EXPECT_TRUE(b.messages.empty());
    ASSERT_TRUE(PollUntil([&] { return int(b.messages.size()) == sent; }));
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(b.messages[std::size_t(i)], "Alice: " + Numbered('a', i));
    EXPECT_THAT(b.events, ElementsAre("OPEN", "ADD Bob"));
    EXPECT_TRUE(b.play.IsOpen());
}

// A game that takes nothing for a while finds one waiting position from each
// player, the newest, where the positions of a live game would have been; and
// every message in between, in order, however many positions came meanwhile.
TEST_F(DXPlayTest, WaitingPositionsCoalesceAndMessagesAreKept) {
    Peer& a = Add();
    a.play.LatestOnlyBelow = 7;
    // Shared: the network thread may still call it as the players leave at the end.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    a.play.OnEventsWaiting = [wakes] { ++*wakes; };
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Join(b, "GAME", "Bob");
    Peer& c = Add();
    Join(c, "GAME", "Carol");
    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 3 && b.play.Players().Count() == 3; }));
    a.messages.clear();
    ASSERT_EQ(a.play.EventsWaiting(), 0u);
    const int wakesBefore = *wakes;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300; ++i) {
            b.Send("b" + std::to_string(100 + i % 900).substr(0, 3)); // 4 bytes: a position
            c.Send("c" + std::to_string(100 + i % 900).substr(0, 3));
        }
        b.Send("news from Bob " + std::to_string(round));
    }
    c.Send("last from Carol");
    // Only Bob and Carol poll: Alice's game stands still meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (a.play.EventsWaiting() < 8 && std::chrono::steady_clock::now() < until) {
        b.play.Poll();
        c.play.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Bob: a position before each of his messages; Carol: one position, and
    // her message.
    EXPECT_EQ(a.play.EventsWaiting(), 8u);
    EXPECT_EQ(*wakes, wakesBefore + 1);
    a.play.Poll();
    std::vector<std::string> fromBob, fromCarol;
    for (const std::string& m : a.messages)
        (m.rfind("Bob", 0) == 0 ? fromBob : fromCarol).push_back(m);
    EXPECT_THAT(fromBob, ElementsAre("Bob: b399", "Bob: news from Bob 0", "Bob: b399", "Bob: news from Bob 1",
                                     "Bob: b399", "Bob: news from Bob 2"));
    EXPECT_THAT(fromCarol, ElementsAre("Carol: c399", "Carol: last from Carol"));
}

// Stands between a joiner and its host on loopback and passes on what each
// sends, except that a datagram from the host carrying given bytes may be lost
// (once), or held back until one carrying other bytes has gone through.
class Relay {
  public:
    explicit Relay(uint16_t hostPort) : hostPort_(hostPort) {
        for (int& fd : fds_) {
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : fds_)
            close(fd);
    }
    // Where the joiner asks in.
    uint16_t Port() const {
        sockaddr_in a{};
        socklen_t size = sizeof a;
        getsockname(fds_[0], reinterpret_cast<sockaddr*>(&a), &size);
        return ntohs(a.sin_port);
    }
    void LoseOnce(const std::string& carrying) { rules_.push_back({carrying, ""}); }
    void HoldUntilAfter(const std::string& carrying, const std::string& after) {
        rules_.push_back({carrying, after});
    }
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }

  private:
    struct Rule {
        std::string carrying, after; // after empty: lost
        bool used = false;
    };
    static bool Carries(const std::vector<uint8_t>& d, const std::string& bytes) {
        return std::search(d.begin(), d.end(), bytes.begin(), bytes.end()) != d.end();
    }
    void Run() {
        sockaddr_in joiner{}, host{};
        host.sin_family = AF_INET;
        host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host.sin_port = htons(hostPort_);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> held;
        while (!stop_) {
            pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            std::vector<uint8_t> d(4096);
            if (p[0].revents) { // from the joiner
                socklen_t size = sizeof joiner;
                const ssize_t n =
                    recvfrom(fds_[0], d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&joiner), &size);
                if (n > 0)
                    sendto(fds_[1], d.data(), size_t(n), 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
            }
            if (p[1].revents) { // from the host
                const ssize_t n = recv(fds_[1], d.data(), d.size(), 0);
                if (n <= 0) continue;
                d.resize(size_t(n));
                const auto toJoiner = [&](const std::vector<uint8_t>& bytes) {
                    sendto(fds_[0], bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&joiner),
                           sizeof joiner);
                };
                bool pass = true;
                for (Rule& r : rules_) {
                    if (r.used || !Carries(d, r.carrying)) continue;
                    r.used = true;
                    pass = false;
                    if (!r.after.empty()) held.emplace_back(r.after, d);
                }
                if (!pass) continue;
                toJoiner(d);
                for (auto it = held.begin(); it != held.end();) {
                    if (Carries(d, it->first)) {
                        toJoiner(it->second);
                        it = held.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
    }

    uint16_t hostPort_;
    int fds_[2] = {-1, -1}; // towards the joiner, towards the host
    std::vector<Rule> rules_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Positions are not guaranteed, so one lost on the line holds back nothing,
// but each keeps its place among its sender's messages. The line below loses
// a message (the transport sends it again), holds a position back until the
// next message is through, and loses the last position: what arrives is in the
// order sent, has every message once, and ends where the fish stopped.
TEST_F(DXPlayTest, PositionsKeepTheirPlaceAmongMessagesOnALossyLine) {
    const NetGuid instance = *ParseGuid("{0000AAAA-0000-0000-0000-000000000024}");
    const auto settings = [&](uint32_t id, const std::string& name) {
        ServiceSettings s;
        s.app = *ParseGuid(kGameGuid);
        s.port = FreeUdpPort();
        s.discoveryPort = FreeUdpPort();
        s.sessionName = "GAME";
        s.localId = id;
        s.localName = name;
        return s;
    };
    ServiceSettings aliceSettings = settings(1, "Alice");
    aliceSettings.latestOnlyBelow = 7;
    auto alice = SessionService::Host(aliceSettings, instance);
    ASSERT_TRUE(alice);
    Relay line(alice->ListenPort());
    line.LoseOnce("message 1");
    line.LoseOnce("s012");
    line.HoldUntilAfter("s024", "message 2");
    line.LoseOnce("s039");
    line.Start();
    std::vector<RosterEntry> others;
    JoinFailure failure;
    auto bob = SessionService::Join(settings(2, "Bob"), instance, kLoopback, line.Port(), others, failure);
    ASSERT_TRUE(bob);

    std::vector<std::string> sent;
    for (int i = 0; i < 40; ++i) {
        char state[5];
        std::snprintf(state, sizeof state, "s%03d", i);
        sent.push_back(state);
        if (i == 9) sent.push_back("message 1");
        if (i == 24) sent.push_back("message 2");
    }
    for (const std::string& m : sent)
        alice->Send(0, {reinterpret_cast<const uint8_t*>(m.data()), m.size()});

    std::vector<std::string> got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until &&
           (got.empty() || got.back() != "s039" || std::count(got.begin(), got.end(), "message 2") == 0)) {
        std::deque<ServiceEvent> events;
        bob->TakeEvents(events);
        for (const ServiceEvent& e : events)
            if (e.kind == ServiceEvent::Kind::Message) got.emplace_back(e.bytes.begin(), e.bytes.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The order sent, nothing before what was sent ahead of it; the last
    // position may come twice, as it is made sure of.
    std::vector<std::size_t> order;
    for (const std::string& m : got)
        order.push_back(std::size_t(std::find(sent.begin(), sent.end(), m) - sent.begin()));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << ::testing::PrintToString(got);
    EXPECT_EQ(std::count(got.begin(), got.end(), "message 1"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "message 2"), 1);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "s039");
}

// The game closes the session from its own handlers; the close must neither
// wait on the network thread nor leave it running, and the transport must be
// fit to use again.
TEST_F(DXPlayTest, ClosingFromInsideAnEventIsSafe) {
    enum class From { Message, DeletePlayer, AddPlayer };
    for (const From from : {From::Message, From::DeletePlayer, From::AddPlayer}) {
        SCOPED_TRACE(int(from));
        peers.clear();
        ASSERT_TRUE(AliceBobAndCarol());
        Peer &a = peers[0], &b = peers[1], &c = peers[2];
        int raised = 0;
        auto close = [&](TCustomDXPlay& play) {
            ++raised;
            play.CloseSession();
            EXPECT_FALSE(play.IsOpen());
            EXPECT_EQ(play.Players().Count(), 0);
        };
        switch (from) {
        case From::Message:
            b.play.OnMessage = [&](TCustomDXPlay& play, auto&, const uint8_t*, std::size_t) { close(play); };
            for (int i = 0; i < 5; ++i)
                a.Send("msg" + std::to_string(i));
            break;
        case From::DeletePlayer:
            b.play.OnDeletePlayer = [&](TCustomDXPlay& play, auto&) { close(play); };
            a.Send("before"); // the rest of the events die with the session
            c.play.CloseSession();
            break;
        case From::AddPlayer:
            b.play.OnAddPlayer = [&](TCustomDXPlay& play, auto&) { close(play); };
            Join(Add(), "GAME", "Dave");
            break;
        }
        ASSERT_TRUE(PollUntil([&] { return raised > 0; }));
        PollAll();
        EXPECT_EQ(raised, 1);
        EXPECT_FALSE(b.play.IsOpen());
        EXPECT_EQ(b.events.back(), "CLOSE");
        // Bob said goodbye: he is deleted, not lost.
        ASSERT_TRUE(PollUntil([&] { return Count(a.events, "DEL Bob") == 1; }));
        EXPECT_EQ(Count(a.events, "LOST"), 0);
        b.play.OnMessage = nullptr;
        b.play.OnDeletePlayer = nullptr;
        b.play.OnAddPlayer = nullptr;
        Join(b, "GAME", "Bob");
        EXPECT_TRUE(b.play.IsOpen());
    }
}

TEST_F(DXPlayTest, LongNamesAreCut) {
    Peer& a = Add();
    a.Host(std::string(100, 'S'), std::string(2000, 'A'));
    EXPECT_EQ(a.play.OpenSessionName().size(), kMaxSessionNameBytes);
    EXPECT_EQ(a.play.LocalPlayer()->Name.size(), kMaxPlayerNameBytes);
    Peer& b = Add();
    JoinWhilePolling(b, [&] {
        b.List();
        b.play.JoinSession(0, std::string(1500, 'B'));
    });
    EXPECT_EQ(b.play.Players()[1].Name, std::string(kMaxPlayerNameBytes, 'A'));
    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 2; }));
    EXPECT_EQ(a.play.Players()[1].Name, std::string(kMaxPlayerNameBytes, 'B'));
}

// Bytes from strangers: foreign datagrams to both ports, knocks without our
// mark, introductions that lie, and data from someone never introduced.
TEST_F(DXPlayTest, ForeignTrafficIsDroppedWithoutHarm) {
    Peer& a = Add();
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Join(b, "GAME", "Bob");

    UdpSocket raw;
    ASSERT_TRUE(raw.Open(0, false));
    const uint8_t junk[] = {0x56, 0x56, 0x44, 0x51, 1, 2, 3};
    auto wrongApp = EncodeDiscoveryQuery({*ParseGuid("{00000000-0000-0000-0000-000000000001}"), 1});
    for (uint16_t port : {discoveryPort, a.play.SessionPort()}) {
        raw.SendTo(kLoopback, port, junk);
        raw.SendTo(kLoopback, port, wrongApp);
        raw.SendTo(kLoopback, port, std::vector<uint8_t>(1400, 0xFF));
    }
    PollUntil([] { return false; }, 100);
    uint32_t ip;
    uint16_t port;
    EXPECT_FALSE(raw.Receive(ip, port)); // nobody answered any of it

    // The right question gets one reply, no larger than needed.
    raw.SendTo(kLoopback, discoveryPort, EncodeDiscoveryQuery({*ParseGuid(kGameGuid), 77}));
    PollUntil([] { return false; }, 100);
    const auto reply = raw.Receive(ip, port);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 46u + 4u);
    EXPECT_EQ(ParseDiscoveryReply(*reply)->nonce, 77u);

    ENetHost* client = enet_host_create(nullptr, 4, 1, 0, 0);
    ASSERT_TRUE(client);
    client->checksum = enet_crc32;
    ENetAddress address{kLoopback, a.play.SessionPort()};
    auto connect = [&](uint32_t mark) {
        ENetPeer* peer = enet_host_connect(client, &address, 1, mark);
        ENetEvent ev;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            PollAll();
            if (enet_host_service(client, &ev, 5) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) return peer;
        }
        return static_cast<ENetPeer*>(nullptr);
    };
    auto send = [&](ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
    };
    ENetPeer* unmarked = connect(0);
    ENetPeer* liar = connect(0x314C5656);
    ENetPeer* silent = connect(0x314C5656);
    ASSERT_TRUE(liar && silent);
    if (unmarked) send(unmarked, EncodeData(std::vector<uint8_t>{'e', 'v', 'i', 'l'}));
    send(silent, EncodeData(std::vector<uint8_t>{'s', 'n', 'e', 'k'}));
    send(liar, EncodeHello({NetGuid{}, 99, 5, 1, "Liar"})); // not this session
    send(silent, std::vector<uint8_t>{6});
    send(silent, std::vector<uint8_t>{200, 1, 2, 3, 4, 5});
    PollUntil([] { return false; }, 200);
    for (int i = 0; i < 20; ++i) {
        ENetEvent ev;
        if (enet_host_service(client, &ev, 5) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(ev.packet);
        PollAll();
    }
    enet_host_destroy(client);

    EXPECT_TRUE(a.messages.empty());
    EXPECT_THAT(a.Names(), ElementsAre("Alice", "Bob"));
    // The session still works.
    b.Send("still here");
    ASSERT_TRUE(PollUntil([&] { return a.messages.size() == 1; }));
    EXPECT_THAT(a.messages, ElementsAre("Bob: still here"));
}

// A door in front of the host that loses the first few datagrams each way,
// as a bad line does now and then, and passes everything after.
class LossyDoor {
  public:
    LossyDoor(uint16_t hostPort, int dropFromJoiner, int dropFromHost)
        : hostPort_(hostPort), dropFromJoiner_(dropFromJoiner), dropFromHost_(dropFromHost) {
        socket_.Open(0, false);
        thread_ = std::thread([this] { Run(); });
    }
    ~LossyDoor() {
        stop_ = true;
        thread_.join();
    }
    uint16_t Port() const { return socket_.LocalPort(); }

  private:
    void Run() {
        uint16_t joinerPort = 0;
        while (!stop_) {
            if (!socket_.Wait(5)) continue;
            uint32_t ip;
            uint16_t port;
            while (auto bytes = socket_.Receive(ip, port)) {
                if (port == hostPort_) {
                    if (dropFromHost_ > 0)
                        --dropFromHost_;
                    else if (joinerPort)
                        socket_.SendTo(kLoopback, joinerPort, *bytes);
                } else {
                    joinerPort = port;
                    if (dropFromJoiner_ > 0)
                        --dropFromJoiner_;
                    else
                        socket_.SendTo(kLoopback, hostPort_, *bytes);
                }
            }
        }
    }
    UdpSocket socket_;
    uint16_t hostPort_;
    int dropFromJoiner_;
    int dropFromHost_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// ENet waits twice as long before each resend of a handshake, so five knocks
// lost in a row would put the next one past the join's patience; knocking
// again on a fresh link gets in. When the host's answers are what is lost,
// both knocks may reach it: it takes the player in once, and the player keeps
// the link that was answered.
TEST_F(DXPlayTest, AJoinWhoseFirstDatagramsAreLostStillGetsInOnce) {
    struct Case {
        const char* what;
        int dropFromJoiner;
        int dropFromHost;
    };
    for (const Case& c : {Case{"the joiner's knocks", 5, 0}, Case{"the host's answers", 0, 4}}) {
        SCOPED_TRACE(c.what);
        peers.clear();
        Peer& a = Add();
        a.Host("GAME", "Alice");
        Peer& lister = Add();
        JoinWhilePolling(lister, [&] { lister.List(); });
        ASSERT_EQ(lister.play.SessionNames().size(), 1u);
        const NetGuid instance = lister.play.SessionNames()[0].Instance;

        LossyDoor door(a.play.SessionPort(), c.dropFromJoiner, c.dropFromHost);
        const ServiceSettings settings = JoinerSettings(77, "Bob");
        std::vector<RosterEntry> others;
        JoinFailure failure = JoinFailure::NoSocket;
        std::unique_ptr<SessionService> bob;
        JoinWhilePolling(lister, [&] {
            bob = SessionService::Join(settings, instance, kLoopback, door.Port(), others, failure);
        });
        ASSERT_TRUE(bob) << "failure " << int(failure);
        ASSERT_EQ(others.size(), 1u);
        EXPECT_EQ(others[0].name, "Alice");
        ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 2; }));
        // The second knock, if it got through, is no second Bob.
        PollUntil([] { return false; }, 500);
        EXPECT_THAT(a.Names(), ElementsAre("Alice", "Bob"));
        EXPECT_EQ(Count(a.events, "ADD Bob"), 1);
        EXPECT_EQ(Count(a.events, "DEL Bob"), 0);
        // And the link kept is one that works.
        a.Send("hello");
        std::deque<ServiceEvent> heard;
        ASSERT_TRUE(PollUntil([&] {
            bob->TakeEvents(heard);
            return std::any_of(heard.begin(), heard.end(),
                               [](const ServiceEvent& e) { return e.kind == ServiceEvent::Kind::Message; });
        }));
    }
}

// A player the session knows of, played by hand over raw ENet: it answers
// a join with a welcome naming the others, a greeting with its answer, and
// beats so that it is not taken for gone.
class HandPlayedMember {
  public:
    explicit HandPlayedMember(WelcomeMsg welcome = {}) : welcome_(std::move(welcome)) {
        ENetAddress a{kLoopback, 0};
        host_ = enet_host_create(&a, 8, 2, 0, 0);
        host_->checksum = enet_crc32;
        enet_socket_get_address(host_->socket, &a);
        port_ = a.port;
        thread_ = std::thread([this] { Run(); });
    }
    ~HandPlayedMember() {
        stop_ = true;
        thread_.join();
        enet_host_destroy(host_);
    }
    uint16_t Port() const { return port_; }
    int DataReceived() const { return data_; }

  private:
    void Run() {
        auto nextBeat = std::chrono::steady_clock::now();
        while (!stop_) {
            ENetEvent ev;
            while (enet_host_service(host_, &ev, 5) > 0) {
                if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
                const std::span<const uint8_t> bytes(ev.packet->data, ev.packet->dataLength);
                if (ParseJoin(bytes))
                    Send(ev.peer, EncodeWelcome(welcome_));
                else if (ParseHello(bytes))
                    Send(ev.peer, EncodeHelloAck());
                else if (ParseData(bytes))
                    ++data_;
                enet_packet_destroy(ev.packet);
            }
            if (std::chrono::steady_clock::now() < nextBeat) continue;
            nextBeat += std::chrono::milliseconds(200);
            for (std::size_t i = 0; i < host_->peerCount; ++i)
                if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED) Send(&host_->peers[i], EncodeBeat());
        }
    }
    void Send(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    WelcomeMsg welcome_;
    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::atomic<int> data_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The joiner links to every player the host names. When its first knocks at
// one of them are lost, ENet's own resends, twice as far apart each time,
// would come after the wait for that player is over and drop it from the
// room; knocking again beside the first gets through.
TEST_F(DXPlayTest, APlayerWhoseFirstKnocksAreLostIsStillLinked) {
    HandPlayedMember bob;
    LossyDoor door(bob.Port(), 4, 0);
    WelcomeMsg welcome;
    welcome.seq = 2;
    welcome.maxPlayers = 6;
    welcome.sessionName = "GAME";
    welcome.members = {{1, 0, 0, 0, "Alice"}, {2, 1, kLoopback, door.Port(), "Bob"}};
    HandPlayedMember alice(welcome);

    const ServiceSettings settings = JoinerSettings(3, "Carol");
    std::vector<RosterEntry> others;
    JoinFailure failure = JoinFailure::NoSocket;
    auto carol = SessionService::Join(settings, NetGuid{}, kLoopback, alice.Port(), others, failure);
    ASSERT_TRUE(carol) << "failure " << int(failure);
    ASSERT_EQ(others.size(), 2u);

    const std::vector<uint8_t> hello{'h', 'e', 'l', 'l', 'o'};
    carol->Send(0, hello);
    std::deque<ServiceEvent> heard;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (bob.DataReceived() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(bob.DataReceived(), 1) << "what Carol said waited for the link and came through";
    carol->TakeEvents(heard);
    EXPECT_FALSE(std::any_of(heard.begin(), heard.end(), [](const ServiceEvent& e) {
        return e.kind == ServiceEvent::Kind::Delete;
    })) << "nobody was dropped";
}

// A host whose answer takes longer than a listing usually waits (a slow line,
// or its first reply held up while it resolves our address) is still found.
TEST_F(DXPlayTest, AListingWaitsForASlowAnswerWhenNothingElseAnswered) {
    UdpSocket slowHost;
    ASSERT_TRUE(slowHost.Open(discoveryPort, true));
    std::atomic<bool> stop{false};
    std::thread answerer([&] {
        while (!stop) {
            if (!slowHost.Wait(5)) continue;
            uint32_t ip;
            uint16_t port;
            auto bytes = slowHost.Receive(ip, port);
            const auto query = bytes ? ParseDiscoveryQuery(*bytes) : std::nullopt;
            if (!query) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            DiscoveryReply reply;
            reply.app = query->app;
            reply.nonce = query->nonce;
            reply.instance = *ParseGuid("{00000000-0000-0000-0000-000000000042}");
            reply.sessionPort = 1;
            reply.players = 1;
            reply.maxPlayers = 6;
            reply.name = "SLOW";
            slowHost.SendTo(ip, port, EncodeDiscoveryReply(reply));
            return;
        }
    });
    Peer& p = Add();
    p.List();
    stop = true;
    answerer.join();
    ASSERT_EQ(p.play.SessionNames().size(), 1u);
    EXPECT_EQ(p.play.SessionNames()[0].Name, "SLOW");
}

} // namespace
} // namespace vv
