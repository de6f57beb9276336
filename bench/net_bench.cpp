// The session transport on loopback: the round trip of one 4-byte message,
// and six players each sending 60 position messages a second.
//
//   vodovorot_bench --benchmark_filter=NetRoundTrip
//   vodovorot_bench --benchmark_filter=NetSixPlayers   (runs 30 s)

#include <benchmark/benchmark.h>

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
            // Those already in keep answering while the newcomer joins.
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

void NetRoundTrip(benchmark::State& state) {
    Session s(2);
    vv::TDXPlay& a = s.players[0];
    vv::TDXPlay& b = s.players[1];
    bool back = false;
    b.OnMessage = [&](vv::TCustomDXPlay& self, const vv::TDXPlayPlayer& from, const uint8_t* data,
                      std::size_t size) { self.SendData(from.Id, data, size); };
    a.OnMessage = [&](auto&, auto&, const uint8_t*, std::size_t) { back = true; };
    std::vector<double> micros;
    const uint8_t message[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        back = false;
        const auto start = Clock::now();
        a.SendData(0, message, sizeof message);
        while (!back) {
            b.Poll();
            a.Poll();
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
}
BENCHMARK(NetRoundTrip)->Iterations(5000)->Unit(benchmark::kMicrosecond);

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
