// The session transport on loopback: the round trip of one guaranteed 8-byte
// message against bare ENet's in the same run, how long a peer's death takes to
// reach OnDeletePlayer, the CPU an idle open session costs, and six players
// each sending 60 position messages a second.
//
//   vodovorot_bench --benchmark_filter=NetRoundTrip
//   vodovorot_bench --benchmark_filter=NetPeerDeath     (about 15 s)
//   vodovorot_bench --benchmark_filter=NetIdleSession   (10 s)
//   vodovorot_bench --benchmark_filter=NetSixPlayers    (runs 30 s)

#include <benchmark/benchmark.h>

#include <enet/enet.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "net/dxplay.h"

namespace {

using Clock = std::chrono::steady_clock;

uint16_t FreePort() {
    vv::UdpSocket s;
    if (!s.Open(0, false)) return 0;
    return s.LocalPort();
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Micros(Clock::time_point since) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

void Percentiles(benchmark::State& state, std::vector<double> micros, const char* prefix) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters[std::string(prefix) + "median_us"] = micros[micros.size() / 2];
    state.counters[std::string(prefix) + "p99_us"] = micros[micros.size() * 99 / 100];
}

// `count` players in one session on loopback, the first one hosting.
struct Session {
    std::deque<vv::TDXPlay> players;

    explicit Session(int count) {
        const uint16_t discovery = FreePort();
        for (int i = 0; i < count; ++i) {
            vv::TDXPlay& p = players.emplace_back();
            p.DiscoveryPort = discovery;
            p.TCPIPSetting.HostName = "127.0.0.1";
            p.TCPIPSetting.Port = FreePort();
            p.UseProvider(vv::kTcpIpProviderName);
            std::string name = "P";
            name += char('0' + i);
            if (i == 0) {
                p.OpenSession(true, "BENCH", name);
                continue;
            }
            // Those already in keep taking their events while the newcomer joins.
            std::atomic<bool> done{false};
            std::thread others([&] {
                while (!done) {
                    for (int k = 0; k < i; ++k)
                        players[std::size_t(k)].Poll();
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
            p.ListSessions();
            p.JoinSession(0, name);
            done = true;
            others.join();
        }
        // Everyone sees everyone before measuring.
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            PollAll();
            bool all = true;
            for (auto& p : players)
                all = all && p.Players().Count() == count;
            if (all) break;
        }
    }
    void PollAll() {
        for (auto& p : players)
            p.Poll();
    }
};

// Bare ENet on loopback, both ends serviced in turn on this thread: what any
// transport on it costs at least.
std::vector<double> RawEnetRoundTrips(int count) {
    ENetAddress address{ENET_HOST_ANY, 0};
    ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    std::vector<double> micros;
    if (!server || !client) return micros;
    ENetAddress to{htonl(INADDR_LOOPBACK), 0};
    enet_socket_get_address(server->socket, &address);
    to.port = address.port;
    ENetPeer* out = enet_host_connect(client, &to, 1, 0);
    ENetPeer* in = nullptr;
    ENetEvent ev;
    for (bool linked = false; !linked || !in;) {
        if (enet_host_service(client, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) linked = true;
        if (enet_host_service(server, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) in = ev.peer;
    }
    const uint8_t message[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        enet_peer_send(out, 0, enet_packet_create(message, 8, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        for (bool back = false; !back;) {
            while (enet_host_service(server, &ev, 0) > 0) {
                if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
                enet_peer_send(in, 0, enet_packet_create(ev.packet->data, 8, ENET_PACKET_FLAG_RELIABLE));
                enet_packet_destroy(ev.packet);
                enet_host_flush(server);
            }
            while (enet_host_service(client, &ev, 0) > 0) {
                if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
                enet_packet_destroy(ev.packet);
                back = true;
            }
        }
        micros.push_back(Micros(start));
    }
    enet_host_destroy(client);
    enet_host_destroy(server);
    return micros;
}

// A guaranteed 8-byte message there and back, each side answering from its
// event handler as the game would; bare ENet's round trip is the baseline.
void NetRoundTrip(benchmark::State& state) {
    const std::vector<double> raw = RawEnetRoundTrips(2000);
    Session s(2);
    vv::TDXPlay& a = s.players[0];
    vv::TDXPlay& b = s.players[1];
    bool back = false;
    b.OnMessage = [&](vv::TCustomDXPlay& self, const vv::TDXPlayPlayer& from, const uint8_t* data,
                      std::size_t size) { self.SendData(from.Id, data, size); };
    a.OnMessage = [&](auto&, auto&, const uint8_t*, std::size_t) { back = true; };
    std::vector<double> micros;
    const uint8_t message[8] = {37, 1, 0, 0, 0, 0, 0, 0};
    for (auto _ : state) {
        back = false;
        const auto start = Clock::now();
        a.SendData(0, message, sizeof message);
        while (!back) {
            b.Poll();
            a.Poll();
            // Leave the core to the transport's own threads, as a game between
            // frames would.
            std::this_thread::yield();
        }
        micros.push_back(Micros(start));
    }
    Percentiles(state, micros, "");
    Percentiles(state, raw, "enet_");
    if (!micros.empty() && !raw.empty()) {
        std::sort(micros.begin(), micros.end());
        std::vector<double> r = raw;
        std::sort(r.begin(), r.end());
        state.counters["median_ratio_to_enet"] = micros[micros.size() / 2] / r[r.size() / 2];
    }
}
BENCHMARK(NetRoundTrip)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// A peer's line goes dead without a word; the other side's OnDeletePlayer
// comes after the silence cut-off (4 s) and at most one beat check later.
void NetPeerDeath(benchmark::State& state) {
    std::vector<double> millis;
    for (auto _ : state) {
        Session s(2);
        vv::TDXPlay& a = s.players[0];
        bool deleted = false;
        a.OnDeletePlayer = [&](auto&, auto&) { deleted = true; };
        s.players[1].DropLine();
        const auto start = Clock::now();
        while (!deleted) {
            a.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        millis.push_back(Micros(start) / 1000);
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["max_ms"] = millis.back();
}
BENCHMARK(NetPeerDeath)->Iterations(3)->Unit(benchmark::kSecond);

// Two players in an open session, nothing said, the game's loop taking events
// every 10 ms as it does while a session is open: the whole process's CPU
// against the same loop with no session open.
void NetIdleSession(benchmark::State& state) {
    const auto idle = [](Session* s, vv::TDXPlay& closed, int seconds) {
        const double cpu0 = CpuSeconds();
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(seconds)) {
            if (s)
                s->PollAll();
            else
                closed.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 100.0 * (CpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        vv::TDXPlay closed;
        const double baseline = idle(nullptr, closed, 5);
        Session s(2);
        const double open = idle(&s, closed, 10);
        state.counters["cpu_percent"] = open;
        state.counters["closed_cpu_percent"] = baseline;
    }
}
BENCHMARK(NetIdleSession)->Iterations(1)->Unit(benchmark::kSecond);

// Each player's fish moves every frame: 60 position messages a second to all
// five others, for the given number of seconds. Every message must arrive, in
// order; the CPU the whole process used is reported against the wall time.
void NetSixPlayers(benchmark::State& state) {
    constexpr int kPlayers = 6;
    Session s(kPlayers);
    // received[r][sender index] = next expected sequence number
    std::vector<std::vector<uint32_t>> expected(kPlayers, std::vector<uint32_t>(kPlayers, 0));
    uint64_t lost = 0, delivered = 0;
    for (int r = 0; r < kPlayers; ++r) {
        s.players[std::size_t(r)].OnMessage = [&, r](auto&, const vv::TDXPlayPlayer& from,
                                                     const uint8_t* data, std::size_t) {
            uint32_t seq;
            std::memcpy(&seq, data, 4);
            const int sender = int(from.Name[1] - '0');
            uint32_t& next = expected[std::size_t(r)][std::size_t(sender)];
            if (seq != next) lost += seq > next ? seq - next : 1;
            next = seq + 1;
            ++delivered;
        };
    }
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const auto start = Clock::now();
        const auto frame = std::chrono::microseconds(16667);
        uint32_t sent = 0;
        for (auto next = start; sent < uint32_t(60 * seconds); next += frame) {
            std::this_thread::sleep_until(next);
            for (auto& p : s.players)
                p.SendData(0, &sent, 4);
            ++sent;
            s.PollAll();
        }
        const auto drainUntil = Clock::now() + std::chrono::seconds(2);
        while (delivered < uint64_t(sent) * kPlayers * (kPlayers - 1) && Clock::now() < drainUntil)
            s.PollAll();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
        state.counters["messages_sent"] = double(sent) * kPlayers;
        state.counters["deliveries"] = double(delivered);
        state.counters["missing"] = double(uint64_t(sent) * kPlayers * (kPlayers - 1) - delivered + lost);
    }
}
BENCHMARK(NetSixPlayers)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
