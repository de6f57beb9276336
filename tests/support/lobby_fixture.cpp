/*
 * Runs several Harness games in one process that find each other on loopback. Add gives each game
 * its own seed and session port but the shared discovery port. Run and RunUntil step every game
 * one frame at a time, and WhileOthersRun services the other games on a second thread while one
 * game blocks.
 */
#include "support/lobby_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vv::test {

LobbyNet::LobbyNet() : discoveryPort_(FreeUdpPort()) {}

Harness& LobbyNet::Add(const std::string& player, const std::string& session,
                       std::function<void()> networkWait) {
    Harness::Options options;
    // Seeds go 1, 2, 3 in the order games are added, so the games differ from each other but
    // repeat from run to run.
    options.seed = uint32_t(players_.size() + 1);
    Settings s = WindowedDefaults();
    s.MusicOn = 0;
    s.SoundOn = 0;
    s.NetPlayerName.Assign(player);
    s.SessionName.Assign(session);
    s.Rounds.Assign("5");
    options.settings = s;
    options.networkWait = std::move(networkWait);
    auto& h = *players_.emplace_back(std::make_unique<Harness>(options));
    TDXPlay& play = *h->DXPlay1;
    play.DiscoveryPort = discoveryPort_;
    play.BroadcastAddresses = {"127.255.255.255"};
    // Each game gets its own session port as well, so any of them can host.
    play.TCPIPSetting.Port = FreeUdpPort();
    return h;
}

void LobbyNet::WhileOthersRun(Harness& actor, const std::function<void()>& action) {
    std::atomic<bool> finished{false};
    std::thread others([&] {
        while (!finished.load()) {
            // What their loops do between frames: the session's events, and
            // keeping a hosted session listed and its links told of it.
            for (auto& p : players_)
                if (p.get() != &actor) {
                    p->form().DXPlay1->Poll();
                    p->form().KeepListed();
                }
            for (TDXPlay* peer : peers_)
                peer->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    try {
        action();
    } catch (...) {
        finished = true;
        others.join();
        throw;
    }
    finished = true;
    others.join();
}

void LobbyNet::Run(int frames) {
    for (int i = 0; i < frames; ++i) {
        for (auto& p : players_)
            p->frames(1);
        for (TDXPlay* peer : peers_)
            peer->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// When done already holds, returns true without running a frame; the limit is real time, not the
// games' virtual time.
bool LobbyNet::RunUntil(const std::function<bool()>& done, int realMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        Run(1);
    }
    return true;
}

} // namespace vv::test
