// Six whole games in one process playing one multiplayer round on loopback for
// 30 s, every fish steered about: the frame cost of each instance (against a
// single-player frame measured first, in the same run), the game messages per
// second, and the delay from a fish's move on its own machine to its mirror
// moving on another (median and p99, against the 16 ms frame).
//
//   vodovorot_bench --benchmark_filter=NetGameSixPlayers   (runs about 35 s)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

#include "net/dxplay.h"
#include "shell/form.h"
#include "world/player.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Converts to fractional milliseconds, so a frame that takes well under 1 ms still adds its share
// to the totals instead of being cut to 0.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Port 0 makes the system choose an unused UDP port; its number is read back and returned, or 0 if
// the socket could not be opened.
uint16_t FreePort() {
    vv::UdpSocket s;
    if (!s.Open(0, false)) return 0;
    return s.LocalPort();
}

// Takes the samples by value so that sorting does not reorder the caller's delays. The index is p
// times the count, capped at the last element: with 200 delays, p = 0.99 picks index 198 and p =
// 0.5 picks index 100. An empty set gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// When each position left its machine, by sender, X and Y.
using SentKey = std::tuple<uint32_t, uint16_t, uint16_t>;

// Passes the game's records on to the transport, noting when positions go out.
class TimedLink final : public vv::SessionLink {
  public:
    // Holds references only, so play and the shared map must outlive the link. All six links write
    // to one map.
    TimedLink(vv::TDXPlay& play, std::map<SentKey, Clock::time_point>& sent) : play_(play), sent_(sent) {}
    bool IsOpen() const override { return play_.IsOpen(); }
    bool IsHost() const override { return play_.IsHost(); }
    // A record counts as a position only when its size is exactly kPositionMessageSize. Its first
    // four bytes are read as little-endian X and Y, the same key that the receiving handler builds
    // from the sender's Id. If the same place is sent again, the earlier stamp is overwritten.
    void SendToAll(std::span<const uint8_t> bytes) override {
        if (bytes.size() == vv::kPositionMessageSize && play_.LocalPlayer())
            sent_[{play_.LocalPlayer()->Id, uint16_t(bytes[0] | bytes[1] << 8),
                   uint16_t(bytes[2] | bytes[3] << 8)}] = Clock::now();
        play_.SendToAll(bytes);
    }

  private:
    vv::TDXPlay& play_;
    std::map<SentKey, Clock::time_point>& sent_;
};

// One complete game instance with its own folder, virtual clock and form, plus the real time its
// frames have taken.
struct Game {
    fs::path folder;
    vv::VirtualClock* clock = nullptr;
    std::unique_ptr<vv::TForm1> form;
    std::unique_ptr<TimedLink> link;
    double frameMs = 0;
    int frames = 0;

    // The folder name uses the process id and the seed, so the six players (seeds 1 to 6) and the
    // solo game (99) never share a folder. Symlink errors are ignored through ec.
    explicit Game(uint32_t seed) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder = fs::temp_directory_path() /
                 ("vv-bench-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
        fs::create_directories(folder);
        for (const char* sub : {"Data", "Sound", "Fonts"}) {
            std::error_code ec;
            fs::create_directory_symlink(fs::path(VV_GAME_DIR) / sub, folder / sub, ec);
        }
        vv::PlatformOptions po;
        po.headless = true;
        vv::Platform platform = vv::MakeSdlPlatform(po, folder.string() + "/");
        auto virtualClock = std::make_unique<vv::VirtualClock>();
        // The raw pointer is taken before ownership moves into the platform and then the form. It
        // stays valid only while form lives.
        clock = virtualClock.get();
        platform.clock = std::move(virtualClock);
        vv::FormConfig config;
        config.programFolder = folder.string() + "/";
        config.seed = seed;
        form = std::make_unique<vv::TForm1>(std::move(platform), config);
        form->Settings.MusicOn = 0;
        form->FormCreate();
    }
    ~Game() {
        // The form is destroyed before its folder and symlinks are removed.
        form.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // One frame's worth of the loop: the network, the timers and the frame.
    void Tick() {
        // Each call moves game time on by exactly 16 ms, however much real time has passed. Only
        // ProcessEvents and Idle are timed with the real clock.
        clock->Advance(16);
        const auto t0 = Clock::now();
        form->ProcessEvents();
        form->Idle();
        frameMs += Ms(Clock::now() - t0);
        ++frames;
    }
};

void NetGameSixPlayers(benchmark::State& state) {
    constexpr int kPlayers = 6;
    constexpr auto kRound = std::chrono::seconds(30);
    for (auto _ : state) {
        // The baseline: a single-player game's frame on this machine, now.
        double singleMs = 0;
        {
            Game solo(99);
            solo.form->StartGame();
            // Past the level intro, with the fish swimming about as the six will.
            for (int i = 0; i < 150; ++i)
                solo.Tick();
            solo.frameMs = 0;
            solo.frames = 0;
            // The phase changes every 40 frames and runs through (1,-1), (1,1), (-1,-1), (-1,1),
            // so the fish repeats its path every 160 frames. The 600 timed frames make the
            // division below safe.
            for (int i = 0; i < 600; ++i) {
                const int phase = (i / 40) % 4;
                solo.form->NudgeLocalFish(phase < 2 ? 1 : -1, phase % 2 ? 1 : -1);
                solo.Tick();
            }
            singleMs = solo.frameMs / solo.frames;
        }

        // A deque keeps references to earlier games valid as new ones are added; the helper thread
        // and the indexed loops rely on that.
        std::deque<Game> games;
        std::map<SentKey, Clock::time_point> sent;
        std::vector<double> delays;
        long messages = 0;
        // All players share one discovery port so that joiners can find the host. Each player gets
        // its own session port.
        const uint16_t discovery = FreePort();
        for (int i = 0; i < kPlayers; ++i) {
            Game& g = games.emplace_back(uint32_t(i + 1));
            vv::TDXPlay& play = *g.form->DXPlay1;
            play.DiscoveryPort = discovery;
            play.TCPIPSetting.HostName = "127.0.0.1";
            play.TCPIPSetting.Port = FreePort();
            play.UseProvider(vv::kTcpIpProviderName);
            g.form->world.SinglePlayer = false;
            g.form->world.RoundCount = 1;
            g.form->Scene = "MP2";
            g.link = std::make_unique<TimedLink>(play, sent);
            g.form->net.link = g.link.get();
            // The game's own handler is copied and called last, so every message is still handled
            // after it has been counted and timed. The captured locals outlive every round of the
            // loop.
            auto handler = play.OnMessage;
            play.OnMessage = [handler, &sent, &delays, &messages](vv::TCustomDXPlay& p,
                                                                  const vv::TDXPlayPlayer& from,
                                                                  const uint8_t* data, std::size_t size) {
                ++messages;
                if (size == vv::kPositionMessageSize) {
                    const auto it = sent.find(
                        {from.Id, uint16_t(data[0] | data[1] << 8), uint16_t(data[2] | data[3] << 8)});
                    if (it != sent.end()) delays.push_back(Ms(Clock::now() - it->second));
                }
                handler(p, from, data, size);
            };
            const std::string name = "P" + std::to_string(i);
            // Game 0 hosts the session and is limited to six players. It skips the join steps.
            if (i == 0) {
                play.MaxPlayers = kPlayers;
                play.OpenSession(true, "BENCH", name);
                continue;
            }
            // ListSessions and JoinSession run on this thread. Meanwhile a helper thread polls the
            // i games already present, every millisecond, until both calls have returned.
            std::atomic<bool> done{false};
            std::thread others([&] {
                while (!done) {
                    for (int k = 0; k < i; ++k)
                        games[std::size_t(k)].form->DXPlay1->Poll();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            play.ListSessions();
            play.JoinSession(0, name);
            done = true;
            others.join();
            g.form->SyncPlayerFish();
        }
        // Polls every game each millisecond until the condition holds or 10 s pass. A timeout is
        // not reported, and the benchmark carries on.
        const auto pump = [&](auto done) {
            const auto until = Clock::now() + std::chrono::seconds(10);
            while (!done() && Clock::now() < until) {
                for (Game& g : games)
                    g.form->DXPlay1->Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        // Waits until every game sees six players and has a fish in the last slot.
        pump([&] {
            for (Game& g : games)
                if (g.form->DXPlay1->Players().Count() != kPlayers ||
                    !g.form->world.PlayerFishAt(kPlayers - 1))
                    return false;
            return true;
        });
        for (Game& g : games) {
            g.form->world.LocalFish()->LobbyState = 1;
            g.form->SendGameMessage(vv::msg::ReadyChanged, 1, 0, 0);
        }
        // Waits until the host sees slots 1 to 5 marked ready.
        pump([&] {
            for (int i = 1; i < kPlayers; ++i)
                if (games[0].form->world.PlayerFishAt(i)->LobbyState != 1) return false;
            return true;
        });
        games[0].form->StartGame();
        pump([&] {
            for (Game& g : games)
                if (g.form->Scene != "Game") return false;
            return true;
        });
        // The lobby and start-up frames, messages and delays are discarded, so only the round is
        // measured.
        for (Game& g : games) {
            g.frameMs = 0;
            g.frames = 0;
        }
        messages = 0;
        delays.clear();

        // The round: every player steers, changing course now and then; the
        // machines poll the network between frames, as separate processes would.
        const auto start = Clock::now();
        auto nextFrame = start;
        int tick = 0;
        // nextFrame moves on by fixed 16 ms steps from start. If the six ticks take longer than 16
        // ms, the polling wait is skipped and frames run back to back. tick therefore counts
        // passes, not elapsed time.
        while (Clock::now() - start < kRound) {
            for (std::size_t i = 0; i < games.size(); ++i) {
                // Adding i staggers the phases: game 1 starts in phase 1, game 2 in phase 2, so
                // neighbouring players steer differently.
                const int phase = (tick / 40 + int(i)) % 4;
                games[i].form->NudgeLocalFish(phase < 2 ? 1 : -1, phase % 2 ? 1 : -1);
                games[i].Tick();
            }
            ++tick;
            nextFrame += std::chrono::milliseconds(16);
            while (Clock::now() < nextFrame) {
                for (Game& g : games)
                    g.form->DXPlay1->Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double worstMs = 0, totalMs = 0;
        for (Game& g : games) {
            // max(1, …) avoids dividing by zero for a game that never ticked.
            const double perFrame = g.frameMs / std::max(1, g.frames);
            worstMs = std::max(worstMs, perFrame);
            totalMs += perFrame;
        }
        const double median = Percentile(delays, 0.5);
        state.counters["single_frame_ms"] = singleMs;
        state.counters["frame_ms_mean"] = totalMs / kPlayers;
        state.counters["frame_ms_worst"] = worstMs;
        // For example, a mean of 2 ms against a single-player frame of 1 ms gives 2.0. The ratio
        // is 0 when no baseline was measured.
        state.counters["frame_vs_single"] = singleMs > 0 ? (totalMs / kPlayers) / singleMs : 0;
        state.counters["frames"] = tick;
        state.counters["messages_per_s"] = double(messages) / seconds;
        state.counters["move_to_mirror_ms_median"] = median;
        state.counters["move_to_mirror_ms_p99"] = Percentile(delays, 0.99);
        // For example, a median of 8 ms gives 0.5 of a frame.
        state.counters["median_vs_frame"] = median / 16.0;
        state.counters["delays"] = double(delays.size());
    }
}
// One iteration: the 30 s round plus setup, reported in seconds.
BENCHMARK(NetGameSixPlayers)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
