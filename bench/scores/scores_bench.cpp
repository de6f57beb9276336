// How fast the score server takes submissions and serves its table page on a
// SQLite file and on PostgreSQL, with one and with four server processes on one
// port, and how well honest players get through while one address floods
// version checks. Every figure comes with a ratio to a baseline measured in the
// same run, since the machine is shared. Usage: scores_bench [SECONDS_PER_PHASE]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "store/score_record.h"
#include "store/score_submitter.h"
#include "support/loopback_http.h"
#include "support/postgres_cluster.h"
#include "support/score_server_process.h"

namespace {

using vv::test::LoopbackHttp;
using vv::test::ScoreServerProcess;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 8; // concurrent players, each on its own connection

// Player addresses: many, so that per-address limits see many players, as they would.
std::string PlayerAddress(int client, int n) {
    const int i = client * 100000 + n;
    return "127.1." + std::to_string((i / 250) % 250 + 1) + "." + std::to_string(i % 250 + 1);
}

// Runs `work(client, n)` on every client thread until the time is up; returns successes a
// second. Failures are owned up to on standard error: a fast server that fails is no figure.
template <class Work> double Rate(double seconds, Work work, long* count = nullptr) {
    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, failed{0};
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (int n = 0; !stop.load(std::memory_order_relaxed); ++n)
                (work(c, n) ? done : failed).fetch_add(1, std::memory_order_relaxed);
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : clients)
        t.join();
    if (failed > 0) std::fprintf(stderr, "  (%ld requests failed)\n", failed.load());
    if (count) *count += done.load();
    return double(done.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds a process has used so far, user and system.
double CpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::atof(field.c_str()); // utime and stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// One finished game sent the way the game sends it: a fresh connection, a version check, a submission.
bool Submit(int port, int client, int n) {
    LoopbackHttp http(port, PlayerAddress(client, n));
    const vv::test::LoopbackReply version = http.Get(vv::VersionCheckUrl(""));
    if (version.status != 200 || !vv::ReplyIsOk(version.body)) return false;
    const std::string record = vv::BuildScoreRecord("B" + std::to_string(client) + "n" + std::to_string(n),
                                                    uint32_t(n * 7919 % 100000), vv::DefaultScoreKey(),
                                                    vv::FifthField(version.body), "bench");
    const vv::test::LoopbackReply stored = http.Get(vv::SubmissionUrl("", vv::EncodeRecord(record)));
    return stored.status == 200 && vv::ReplyIsOk(stored.body);
}

struct Servers {
    std::vector<std::unique_ptr<ScoreServerProcess>> processes;
    int port = 0;
};

// `count` processes on one port: the kernel spreads connections among them, as a proxy would.
Servers StartServers(const std::string& db, const std::string& secret, int count,
                     std::vector<std::string> args) {
    args.insert(args.end(), {"--secret-file", secret});
    Servers s;
    s.processes.push_back(std::make_unique<ScoreServerProcess>(args, db));
    s.port = s.processes[0]->Port();
    args.insert(args.end(), {"--listen", "127.0.0.1:" + std::to_string(s.port)});
    for (int i = 1; i < count; ++i)
        s.processes.push_back(std::make_unique<ScoreServerProcess>(args, db));
    return s;
}

struct Figures {
    double submissions = 0, pages = 0;
};

Figures Measure(const std::string& db, const std::string& secret, int processes, double seconds) {
    const Servers s = StartServers(db, secret, processes,
                                   {"--limit-version", "0", "--limit-submit", "0", "--limit-page", "0"});
    Figures f;
    f.submissions = Rate(seconds, [&](int c, int n) { return Submit(s.port, c, n); });
    // Pages of 100 rows out of the thousands just submitted; a browser keeps its connection.
    std::vector<std::unique_ptr<LoopbackHttp>> browsers;
    for (int c = 0; c < kClients; ++c)
        browsers.push_back(std::make_unique<LoopbackHttp>(s.port, PlayerAddress(c, 99999)));
    f.pages = Rate(seconds, [&](int c, int) {
        const vv::test::LoopbackReply r = browsers[std::size_t(c)]->Get(vv::ScoreTablePageUrl(""));
        return r.status == 200 && r.body.size() > 1000;
    });
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: scores_bench [SECONDS_PER_PHASE]\n");
        return 2;
    }
    try {
        vv::test::TempDir dir;
        const std::string secret = dir.Path() + "/secret";
        std::printf("score server, %d concurrent clients, %.1f s a phase\n", kClients, seconds);
        std::printf(
            "PostgreSQL with its default durable settings; SQLite in WAL mode, synchronous=NORMAL\n\n");
        vv::test::PostgresCluster cluster(true);

        Figures f[2][2]; // [store][one or four processes]
        int run = 0;
        for (int store = 0; store < 2; ++store)
            for (int four = 0; four < 2; ++four) {
                const std::string name = "bench" + std::to_string(run++);
                const std::string db =
                    store == 0 ? dir.Path() + "/" + name + ".db" : cluster.NewDatabase(name);
                f[store][four] = Measure(db, secret, four ? 4 : 1, seconds);
                std::printf("%-10s %d process%s  %8.0f submissions/s  %8.0f table pages/s\n",
                            store == 0 ? "SQLite" : "PostgreSQL", four ? 4 : 1, four ? "es" : "  ",
                            f[store][four].submissions, f[store][four].pages);
                std::fflush(stdout);
            }
        std::printf("\nratios in this run:\n");
        std::printf("  PostgreSQL / SQLite, 1 process:   submissions %.2f, pages %.2f\n",
                    f[1][0].submissions / f[0][0].submissions, f[1][0].pages / f[0][0].pages);
        std::printf("  4 processes / 1, SQLite:          submissions %.2f, pages %.2f\n",
                    f[0][1].submissions / f[0][0].submissions, f[0][1].pages / f[0][0].pages);
        std::printf("  4 processes / 1, PostgreSQL:      submissions %.2f, pages %.2f\n",
                    f[1][1].submissions / f[1][0].submissions, f[1][1].pages / f[1][0].pages);

        // Honest players with the default limits, alone and beside one address that asks for
        // version checks as fast as two connections allow; the two take turns, so a neighbour's
        // load on the machine falls on both alike.
        const Servers s = StartServers(dir.Path() + "/flood.db", secret, 1, {});
        const int pid = s.processes[0]->Pid();
        double calm = 0, flooded = 0, floodSeconds = 0, calmCpu = 0, floodCpu = 0;
        long floodServed = 0, floodRefused = 0, calmDone = 0, floodedDone = 0;
        Rate(seconds / 4, [&](int c, int n) { return Submit(s.port, c, n + 3000000); }); // warm up
        constexpr int kRounds = 3;
        for (int round = 0; round < kRounds; ++round) {
            double cpu = CpuSeconds(pid);
            calm += Rate(
                seconds / kRounds, [&](int c, int n) { return Submit(s.port, c, n + 1000000 * round); },
                &calmDone);
            calmCpu += CpuSeconds(pid) - cpu;
            cpu = CpuSeconds(pid);
            std::atomic<bool> stop{false};
            std::atomic<long> served{0}, refused{0};
            std::vector<std::thread> flood;
            for (int i = 0; i < 2; ++i)
                flood.emplace_back([&] {
                    LoopbackHttp http(s.port, "127.0.0.2");
                    while (!stop)
                        (http.Get(vv::VersionCheckUrl("")).status == 429 ? refused : served)++;
                });
            const auto floodStart = Clock::now();
            flooded += Rate(
                seconds / kRounds,
                [&](int c, int n) { return Submit(s.port, c, n + 1000000 * round + 500000); }, &floodedDone);
            stop = true;
            for (auto& t : flood)
                t.join();
            floodCpu += CpuSeconds(pid) - cpu;
            floodSeconds += std::chrono::duration<double>(Clock::now() - floodStart).count();
            floodServed += served;
            floodRefused += refused;
        }
        std::printf("\nSQLite, 1 process, default limits:\n");
        std::printf("  honest submissions/s alone %.0f, beside the flood %.0f (ratio %.2f)\n", calm / kRounds,
                    flooded / kRounds, flooded / calm);
        std::printf("  the flood: %.0f version checks/s asked, %ld answered, %ld refused with 429\n",
                    double(floodServed + floodRefused) / floodSeconds, floodServed, floodRefused);
        // What each costs the server itself, apart from the clients that share this machine.
        const double perSubmission = calmCpu / double(calmDone);
        const double perFloodRequest =
            (floodCpu - perSubmission * double(floodedDone)) / double(floodServed + floodRefused);
        std::printf(
            "  server processor time: %.0f us an honest submission, %.0f us a flood request (ratio %.2f)\n",
            perSubmission * 1e6, perFloodRequest * 1e6, perFloodRequest / perSubmission);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scores_bench: %s\n", e.what());
        return 1;
    }
}
