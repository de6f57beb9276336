// How the session directory lists under load, on a SQLite file and on
// PostgreSQL, each with two server processes on one port: a listing when the
// directory holds one page of sessions (the baseline), the same with 10,000
// sessions announced, and 1,000 listings a second asked for while those
// 10,000 hosts refresh on their usual beat. Every figure comes with a ratio to
// the baseline of the same run, since the machine is shared.
// Usage: directory_bench [SECONDS_PER_PHASE]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/directory_wire.h"
#include "support/loopback_http.h"
#include "support/postgres_cluster.h"
#include "support/score_server_process.h"

namespace {

using vv::test::LoopbackHttp;
using vv::test::ScoreServerProcess;
using Clock = std::chrono::steady_clock;

// Number of client threads in both Announce and Measure. Each thread gets its own loopback source
// address, so the server sees eight distinct hosts or listers.
constexpr int kClients = 8;
// Total sessions announced per store. The baseline page is part of this count, so the second
// Announce adds 9,800.
constexpr int kSessions = 10000;
// The first Announce covers session numbers 0 to 199, so the baseline listing holds exactly this
// many sessions. The header prints it as the rows in a listing.
constexpr int kPage = 200;
// Passed to both servers as --session-ttl. Main derives the refresh rate from it: 10000 / (60 /
// 3.0) = 500 refreshes a second.
constexpr int kTtl = 60;

// The server processes are held by unique_ptr together with the one port they all listen on.
struct Servers {
    std::vector<std::unique_ptr<ScoreServerProcess>> processes;
    int port = 0;
};

// Starts two server processes with identical options. Each --limit option gets 0, and the
// directory caps are raised well above the 10,000 sessions announced here.
Servers StartServers(const std::string& db, const std::string& secret) {
    std::vector<std::string> args{
        "--secret-file",   secret,    "--limit-directory",       "0",
        "--limit-list",    "0",       "--directory-per-address", "10000",
        "--directory-max", "1000000", "--session-ttl",           std::to_string(kTtl)};
    Servers s;
    s.processes.push_back(std::make_unique<ScoreServerProcess>(args, db));
    s.port = s.processes[0]->Port();
    // The second process gets the first process's arguments plus --listen on the port the first
    // one chose, so both share that port.
    args.insert(args.end(), {"--listen", "127.0.0.1:" + std::to_string(s.port)});
    s.processes.push_back(std::make_unique<ScoreServerProcess>(args, db));
    return s;
}

// The session id and secret are taken from fields 1 and 2 of the announce reply's first record.
// The refreshers send them back to prove ownership of a session.
struct Hosted {
    std::string id, secret;
};

// Announces sessions `from` to `to` (exclusive) from several hosts at once; returns announcements a second.
double Announce(int port, int from, int to, std::vector<Hosted>& hosted) {
    // The mutex guards only `hosted`. `next` hands out session numbers, so each number from `from`
    // to `to` is claimed by exactly one thread.
    std::mutex mutex;
    std::atomic<int> next{from}, failed{0};
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            LoopbackHttp http(port, "127.0.1." + std::to_string(c + 1));
            // next++ returns the old value, so a thread stops once it draws a number at or beyond
            // `to`. For example, from=0 and to=200 hand out 0 to 199 exactly once.
            for (int n; (n = next++) < to;) {
                // Announcements vary: players cycles 1 to 5 from n % 5, and every third session (n
                // % 3 == 0) is "playing".
                const vv::Form form{{"name", "Bench " + std::to_string(n)},
                                    {"players", std::to_string(1 + n % 5)},
                                    {"max", "6"},
                                    {"state", n % 3 ? "open" : "playing"},
                                    {"port", "28461"}};
                const vv::test::LoopbackReply r = http.Post(vv::kDirectoryAnnouncePath, vv::FormBody(form));
                const auto records = vv::ParseDirectoryReply(r.body);
                // An announcement is kept only if the reply is 200 and its first record has
                // exactly four fields. A failure is counted and skipped, so `hosted` can end up
                // shorter than to - from.
                if (r.status != 200 || !records || records->empty() || (*records)[0].size() != 4) {
                    ++failed;
                    continue;
                }
                std::lock_guard lock(mutex);
                hosted.push_back({(*records)[0][1], (*records)[0][2]});
            }
        });
    for (auto& t : clients)
        t.join();
    if (failed > 0) std::fprintf(stderr, "  (%d announcements failed)\n", failed.load());
    // The rate divides every number handed out, failures included, by the wall time. For example,
    // 9,800 announcements over 4 s gives 2,450/s.
    return double(to - from) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Listing throughput and latency statistics, plus the refresh rate achieved alongside them. A
// phase with no successful listing leaves everything at zero.
struct Listing {
    double perSecond = 0;
    double meanMs = 0, p50Ms = 0, p99Ms = 0;
    double refreshesPerSecond = 0;
};

// Lists from every client for `seconds`: as fast as each can, or at `listsPerSecond` in all;
// meanwhile other connections refresh `hosted` at `refreshesPerSecond` in all.
Listing Measure(int port, double seconds, double listsPerSecond, const std::vector<Hosted>& hosted,
                double refreshesPerSecond) {
    std::atomic<bool> stop{false};
    std::atomic<long> failed{0}, refreshed{0};
    // One latency vector per client, so threads append without locking. They are merged only after
    // every thread has joined.
    std::vector<std::vector<double>> latencies(kClients);
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            LoopbackHttp http(port, "127.0.2." + std::to_string(c + 1));
            // Per-client spacing that makes all clients together hit listsPerSecond. For example,
            // 1,000/s asked with 8 clients gives 0.008 s each. Zero means requests go back to
            // back.
            const double interval = listsPerSecond > 0 ? kClients / listsPerSecond : 0;
            for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
                // Requests follow a fixed schedule from `start`, so a slow reply does not push
                // later ones back. A client that falls behind sends immediately until it catches
                // up.
                if (interval > 0)
                    std::this_thread::sleep_until(start +
                                                  std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(interval * double(n))));
                // Latency is timed from the request itself, not from its scheduled slot.
                const auto t0 = Clock::now();
                const vv::test::LoopbackReply r = http.Get(vv::kDirectoryListPath);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // Only a 200 reply with a body longer than three bytes counts. Only those replies
                // enter the latencies and the lists/s figure.
                if (r.status == 200 && r.body.size() > 3)
                    latencies[std::size_t(c)].push_back(ms);
                else
                    ++failed;
            }
        });
    constexpr int kRefreshers = 8; // hosts refresh from connections of their own, so commits overlap
    // Refreshers are started only when a refresh rate is asked for. The first two phases pass 0
    // and run listers alone.
    for (int c = 0; refreshesPerSecond > 0 && c < kRefreshers; ++c)
        threads.emplace_back([&, c] {
            LoopbackHttp http(port, "127.0.3." + std::to_string(c + 1));
            // At 500 refreshes/s over 8 refreshers, each refresher sends one every 0.016 s.
            const double interval = kRefreshers / refreshesPerSecond;
            for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
                std::this_thread::sleep_until(start +
                                              std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(interval * double(n))));
                // Refresher c takes entries c, c+8, c+16, and so on, so the eight refreshers walk
                // `hosted` in turn. At 500/s, 10,000 sessions cycle every 20 s, a third of the
                // TTL.
                const Hosted& h = hosted[std::size_t(n * kRefreshers + c) % hosted.size()];
                const vv::Form form{{"id", h.id},
                                    {"member", vv::kHostMember},
                                    {"secret", h.secret},
                                    {"players", "2"},
                                    {"state", "open"}};
                if (http.Post(vv::kDirectoryRefreshPath, vv::FormBody(form)).status == 200) ++refreshed;
            }
        });
    // The main thread only times the phase. Each worker finishes its request in flight after
    // `stop`, so the elapsed time is measured after the join.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (failed > 0) std::fprintf(stderr, "  (%ld listings failed)\n", failed.load());
    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Listing out;
    // With no successful listing, the rates and percentiles all stay zero, refreshes included.
    if (all.empty()) return out;
    double sum = 0;
    for (double ms : all)
        sum += ms;
    out.perSecond = double(all.size()) / elapsed;
    out.meanMs = sum / double(all.size());
    // Percentiles are indexed into the sorted samples. With 1,000 samples, p50 is element 500 and
    // p99 is element 990. The min keeps p99 in range for tiny counts.
    out.p50Ms = all[all.size() / 2];
    out.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    out.refreshesPerSecond = double(refreshed.load()) / elapsed;
    return out;
}

void Print(const char* what, const Listing& l) {
    std::printf("  %-44s %7.0f lists/s  mean %6.2f ms  p50 %6.2f ms  p99 %6.2f ms", what, l.perSecond,
                l.meanMs, l.p50Ms, l.p99Ms);
    // The refresh column is printed only for the loaded phase, the one phase where refreshes run.
    if (l.refreshesPerSecond > 0) std::printf("  %5.0f refreshes/s", l.refreshesPerSecond);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // atof yields 0 for a non-numeric argument, which falls through to the usage message.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: directory_bench [SECONDS_PER_PHASE]\n");
        return 2;
    }
    try {
        vv::test::TempDir dir;
        const std::string secret = dir.Path() + "/secret";
        std::printf(
            "session directory, two server processes on one port, %d listing clients, %.1f s a phase,\n"
            "%d rows a listing; PostgreSQL with its default durable settings, SQLite in WAL mode\n\n",
            kClients, seconds, kPage);
        vv::test::PostgresCluster cluster(true);
        // Results are indexed by store: 0 is SQLite, 1 is PostgreSQL.
        Listing baseline[2], full[2], loaded[2];
        for (int store = 0; store < 2; ++store) {
            // Each store gets a fresh database, so PostgreSQL starts empty rather than inheriting
            // SQLite's run.
            const std::string db =
                store == 0 ? dir.Path() + "/directory.db" : cluster.NewDatabase("directory");
            const Servers s = StartServers(db, secret);
            std::vector<Hosted> hosted;
            std::printf("%s\n", store == 0 ? "SQLite" : "PostgreSQL");
            // Only the first page is announced before the baseline. The remaining 9,800 follow it,
            // so one server pair measures both directory sizes.
            const double first = Announce(s.port, 0, kPage, hosted);
            baseline[store] = Measure(s.port, seconds, 0, hosted, 0);
            Print("one page of sessions, as fast as asked", baseline[store]);
            const double rest = Announce(s.port, kPage, kSessions, hosted);
            std::printf("  announced %d sessions: %.0f/s (the first page %.0f/s)\n", kSessions, rest, first);
            full[store] = Measure(s.port, seconds, 0, hosted, 0);
            Print("10,000 sessions, as fast as asked", full[store]);
            // Each host refreshes every third of an entry's life.
            loaded[store] = Measure(s.port, seconds, 1000, hosted, kSessions / (kTtl / 3.0));
            Print("10,000 refreshing sessions, 1,000 lists/s asked", loaded[store]);
        }
        std::printf("\nratios in this run:\n");
        // Each store's figures are divided by its own baseline from this run, so a busy machine
        // affects numerator and denominator alike.
        for (int store = 0; store < 2; ++store)
            std::printf(
                "  %-10s 10,000 sessions / one page: lists/s %.2f, mean time %.2f; "
                "under 1,000 lists/s and refreshes, mean time %.2f of the baseline's\n",
                store == 0 ? "SQLite" : "PostgreSQL", full[store].perSecond / baseline[store].perSecond,
                full[store].meanMs / baseline[store].meanMs, loaded[store].meanMs / baseline[store].meanMs);
        std::printf("  PostgreSQL / SQLite with 10,000 sessions: lists/s %.2f, mean time under load %.2f\n",
                    full[1].perSecond / full[0].perSecond, loaded[1].meanMs / loaded[0].meanMs);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "directory_bench: %s\n", e.what());
        return 1;
    }
}
