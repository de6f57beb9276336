#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/dxplay.h"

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
    // Polls every player until `done` holds or the time is up.
    bool PollUntil(const std::function<bool()>& done, int ms = 3000) {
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
            joiner.List(at);
            joiner.play.OpenSession(false, session, player);
        });
    }
    static int Count(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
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
            EXPECT_EQ(admitted.load(), 1); // Carol, before Bob asks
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
            // Counted in late, Carol still takes her place in the join order.
            EXPECT_THAT(b.Names(), ElementsAre("Bob", "Alice", "Carol"));
            EXPECT_THAT(b.events, ElementsAre("OPEN", "ADD Bob", "ADD Carol"));
        }
        b.Send("from bob");
        c.Send("from carol");
        ASSERT_TRUE(PollUntil([&] { return b.messages.size() == 1 && c.messages.size() == 1; }));
        EXPECT_THAT(b.messages, ElementsAre("Carol: from carol"));
        EXPECT_THAT(c.messages, ElementsAre("Bob: from bob"));
    }
}

TEST_F(DXPlayTest, MessagesArriveCompleteAndInOrderToAllOrToOne) {
    Peer& a = Add();
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Join(b, "GAME", "Bob");
    Peer& c = Add();
    Join(c, "GAME", "Carol");
    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 3 && b.play.Players().Count() == 3; }));

    const int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        a.Send(Numbered('a', i));
        b.Send(Numbered('b', i));
        if (i % 16 == 0) PollAll();
    }
    c.Send("only-bob", b.play.LocalPlayer()->Id);
    ASSERT_TRUE(
        PollUntil([&] { return c.messages.size() == 2 * kCount && b.messages.size() == kCount + 1; }));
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

TEST_F(DXPlayTest, FullSessionsAreNotListedAndRefuseLateJoiners) {
    Peer& a = Add();
    a.play.MaxPlayers = 2;
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Peer& c = Add();
    // Both list while there is still room; only the first to join gets in.
    JoinWhilePolling(b, [&] { b.List(); });
    JoinWhilePolling(c, [&] { c.List(); });
    ASSERT_EQ(c.play.SessionNames().size(), 1u);
    JoinWhilePolling(b, [&] { b.play.JoinSession(0, "Bob"); });
    EXPECT_EQ(ErrorOf([&] { JoinWhilePolling(c, [&] { c.play.JoinSession(0, "Carol"); }); }),
              "Session GAME cannot be opened");
    EXPECT_FALSE(c.play.IsOpen());
    EXPECT_TRUE(c.events.empty());
    Peer& d = Add();
    JoinWhilePolling(d, [&] { d.List(); });
    EXPECT_TRUE(d.play.SessionNames().empty());
    EXPECT_EQ(a.play.Players().Count(), 2);
}

TEST_F(DXPlayTest, LeavingIsSeenAsDeletedAndTheHostRoleMovesToTheEarliest) {
    Peer& a = Add();
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Join(b, "GAME", "Bob");
    Peer& c = Add();
    Join(c, "GAME", "Carol");
    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 3 && b.play.Players().Count() == 3; }));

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

TEST_F(DXPlayTest, ADeadLinkIsNoticedWithinFiveSeconds) {
    Peer& a = Add();
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Join(b, "GAME", "Bob");
    Peer& c = Add();
    Join(c, "GAME", "Carol");
    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 3 && b.play.Players().Count() == 3; }));

    // Carol's line goes silent: she stops answering anyone.
    const auto cut = std::chrono::steady_clock::now();
    bool seen = false;
    while (std::chrono::steady_clock::now() - cut < std::chrono::seconds(5)) {
        a.play.Poll();
        b.play.Poll();
        if (Count(a.events, "DEL Carol") && Count(b.events, "DEL Carol")) {
            seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(a.play.IsOpen());
    EXPECT_TRUE(b.play.IsOpen());
    EXPECT_EQ(Count(a.events, "LOST"), 0);

    // When Carol's side wakes, every link is dead: the session is lost, then closed.
    ASSERT_TRUE(PollUntil([&] { return !c.play.IsOpen(); }, 4000));
    ASSERT_GE(c.events.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(c.events.end() - 2, c.events.end()), ElementsAre("LOST", "CLOSE"));
    EXPECT_EQ(Count(c.events, "DEL Alice") + Count(c.events, "DEL Bob"), 2);
}

TEST_F(DXPlayTest, ClosingFromInsideOnMessageIsSafe) {
    Peer& a = Add();
    a.Host("GAME", "Alice");
    Peer& b = Add();
    Join(b, "GAME", "Bob");
    int received = 0;
    b.play.OnMessage = [&](TCustomDXPlay& play, const TDXPlayPlayer& from, const uint8_t*, std::size_t) {
        ++received;
        EXPECT_EQ(from.Name, "Alice");
        play.CloseSession();
        EXPECT_FALSE(play.IsOpen());
    };
    for (int i = 0; i < 5; ++i)
        a.Send("msg" + std::to_string(i));
    ASSERT_TRUE(PollUntil([&] { return received > 0; }));
    PollAll();
    EXPECT_EQ(received, 1); // the rest died with the session
    EXPECT_FALSE(b.play.IsOpen());
    EXPECT_EQ(b.events.back(), "CLOSE");
    ASSERT_TRUE(PollUntil([&] { return a.play.Players().Count() == 1; }));
    EXPECT_EQ(Count(a.events, "LOST"), 0);
    // And the transport is fit to be used again.
    b.play.OnMessage = nullptr;
    Join(b, "GAME", "Bob");
    EXPECT_TRUE(b.play.IsOpen());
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

} // namespace
} // namespace vv
