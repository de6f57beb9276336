// A hosted session kept listed by its announcer through what a real service
// does to it: a change of players, a restart on a fresh database with a new
// secret, and the host's leaving.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "store/directory_client.h"
#include "store/session_announcer.h"
#include "support/score_server_process.h"

namespace vv {
namespace {

// Waits, with a bound no busy machine reaches, until `done` holds.
template <class Done> bool Eventually(Done done) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
        if (done()) return true;
    return false;
}

std::string Listing(const std::string& url) {
    DirectoryClient client(url);
    const auto rows = client.List();
    if (!rows) return "unavailable";
    std::string out;
    for (const DirectorySession& s : *rows)
        out += s.name + " " + std::to_string(s.players) + "/" + std::to_string(s.maxPlayers) +
               (s.playing ? " playing" : " open") + ";";
    return out;
}

TEST(SessionAnnouncer, KeepsTheSessionListedThroughARestartAndWithdrawsIt) {
    // Entries live 3 s, so the announcer refreshes every second.
    auto first = std::make_unique<test::ScoreServerProcess>(std::vector<std::string>{"--session-ttl", "3"});
    const int port = first->Port();
    const std::string url = first->BaseUrl();
    std::mutex mutex;
    std::vector<std::string> events;
    auto listed = [&] {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const std::string& e : events)
            n += e.starts_with("listed ");
        return n;
    };
    auto announcer = std::make_unique<SessionAnnouncer>(
        url,
        Announcement{.name = "Reef",
                     .players = 1,
                     .maxPlayers = 6,
                     .port = 28461,
                     .discoveryPort = 28460,
                     .instance = {}},
        [&](SessionAnnouncer::Event e, const std::string& detail) {
            std::lock_guard lock(mutex);
            events.push_back((e == SessionAnnouncer::Event::Listed ? "listed " : "unlisted ") + detail);
        });
    ASSERT_TRUE(Eventually([&] { return listed() == 1; }));
    EXPECT_EQ(Listing(url), "Reef 1/6 open;");
    announcer->SetPlayers(3, true);
    EXPECT_TRUE(Eventually([&] { return Listing(url) == "Reef 3/6 playing;"; })) << Listing(url);

    // The service comes back on a fresh database with a secret of its own:
    // the old entry's secret means nothing there, so the host announces anew.
    first.reset();
    test::ScoreServerProcess second({"--session-ttl", "3", "--listen", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(Eventually([&] { return listed() == 2; }));
    EXPECT_EQ(Listing(url), "Reef 3/6 playing;");

    // Leaving takes the entry along at once, not when it would expire.
    announcer.reset();
    EXPECT_EQ(Listing(url), "");
    std::lock_guard lock(mutex);
    EXPECT_EQ(events.size(), 2u);
}

} // namespace
} // namespace vv
