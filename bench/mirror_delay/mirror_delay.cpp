// How long after one player's fish sets off its mirror moves on the other
// players' screens: six whole game processes on loopback (SDL's dummy video
// and audio drivers, each its own frame loop sleeping between frames as the
// game does), one of which swims its fish in bursts: still, then off in a
// straight line. Every process stamps its own events on the shared monotonic
// clock:
//   sent    the mover's game hands a position to the transport
//   taken   a receiving game's loop raises that position
//   drawn   a receiving game presents the first frame in which the mirror has
//           moved after standing still
// Reported over the five receivers: send -> taken for every position, and
// send -> drawn for every setting off (p50, p99, worst), in two ways run
// alternately in the same run:
//   poll  the loop as it was: no wake-up from the network, the wait cut to
//         10 ms while a session is open (done here, around the display)
//   wake  the game as it is: the network thread ends the loop's wait
// Ratios are against poll.
//
//   build/bin/vodovorot_mirror_delay [SECONDS_PER_RUN] [PAIRS]   (defaults 20 and 2)

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "net/dxplay.h"
#include "net/net_discovery.h"
#include "platform/platform.h"
#include "shell/form.h"
#include "support/child_process.h"
#include "world/player.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlayers = 6;
constexpr int kMover = 1;            // a joiner swims, so the host is a receiver too
constexpr int kCappedWaitMs = 10;    // the old loop's look while a session was open
constexpr int64_t kRestMs = 1350;    // gliding to a stop (~450 ms), then still
constexpr int64_t kSwimMs = 150;     // a short burst: the fish keeps on gliding after it
constexpr int64_t kStillGapMs = 300; // a mirror unmoved this long is standing still

int64_t NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

uint16_t FreePort() {
    vv::UdpSocket s;
    if (!s.Open(0, false)) return 0;
    return s.LocalPort();
}

// ------------------------------------------------------------ one game process

struct Probe;

// The game's own display, with the wait as the old loop did it when asked,
// and every presented frame shown to the probe first.
class ProbeDisplay final : public vv::Display {
  public:
    ProbeDisplay(std::unique_ptr<vv::Display> inner, bool capped)
        : inner_(std::move(inner)), capped_(capped) {}
    void Attach(Probe* probe, const vv::TDXPlay* play) { probe_ = probe, play_ = play; }

    bool CanDraw() const override { return inner_->CanDraw(); }
    SDL_Surface* Back() override { return inner_->Back(); }
    vv::Canvas& BackCanvas() override { return inner_->BackCanvas(); }
    void Flip() override;
    void SetFullScreen(bool full) override { inner_->SetFullScreen(full); }
    bool IsFullScreen() const override { return inner_->IsFullScreen(); }
    bool IsForeground() const override { return true; }
    void SetIcon(SDL_Surface* icon) override { inner_->SetIcon(icon); }
    bool PollEvent(vv::WindowEvent& event) override { return inner_->PollEvent(event); }
    void WaitEvent(int ms) override {
        if (capped_ && play_ && play_->IsOpen()) ms = std::min(ms, kCappedWaitMs);
        inner_->WaitEvent(ms);
    }
    void Wake() override {
        if (!capped_) inner_->Wake();
    }

  private:
    std::unique_ptr<vv::Display> inner_;
    bool capped_;
    Probe* probe_ = nullptr;
    const vv::TDXPlay* play_ = nullptr;
};

// Passes the game's records on to the transport, stamping the positions.
class StampedLink final : public vv::SessionLink {
  public:
    StampedLink(vv::TDXPlay& play, FILE* log) : play_(play), log_(log) {}
    bool IsOpen() const override { return play_.IsOpen(); }
    bool IsHost() const override { return play_.IsHost(); }
    void SendToAll(std::span<const uint8_t> bytes) override {
        if (bytes.size() == vv::kPositionMessageSize)
            std::fprintf(log_, "S %lld %u %u\n", (long long)NowNs(), unsigned(bytes[0] | bytes[1] << 8),
                         unsigned(bytes[2] | bytes[3] << 8));
        play_.SendToAll(bytes);
    }

  private:
    vv::TDXPlay& play_;
    FILE* log_;
};

// Drives one game from inside its own loop: the lobby, the start, the
// mover's bursts, and the stamps.
struct Probe {
    vv::TForm1* form = nullptr;
    FILE* log = nullptr;
    int index = 0;
    int64_t endNs = 0;
    bool readySent = false;
    bool started = false;
    int64_t inGameSinceNs = 0;
    uint32_t moverId = 0;
    int32_t lastX = -1, lastY = -1;
    int64_t lastMoveNs = 0;

    vv::TDXPlay& Play() { return *form->DXPlay1; }

    // Each pass of the loop; true ends the game.
    bool Pass() {
        const int64_t now = NowNs();
        if (now > endNs) return true;
        vv::TDXPlay& play = Play();
        if (!play.IsOpen()) return false;
        if (form->Scene == "MP2") {
            if (!readySent && play.Players().Count() == kPlayers && form->world.PlayerFishAt(kPlayers - 1)) {
                form->world.LocalFish()->LobbyState = 1;
                form->SendGameMessage(vv::msg::ReadyChanged, 1, 0, 0);
                readySent = true;
            }
            if (index == 0 && readySent && !started) {
                bool all = true;
                for (int i = 1; i < kPlayers; ++i)
                    if (!form->world.PlayerFishAt(i) || form->world.PlayerFishAt(i)->LobbyState != 1)
                        all = false;
                if (all) {
                    form->StartGame();
                    started = true;
                }
            }
        }
        if (form->Scene == "Game" && inGameSinceNs == 0) {
            inGameSinceNs = now;
            for (const vv::TDXPlayPlayer& p : play.Players())
                if (p.Name == "P" + std::to_string(kMover)) moverId = p.Id;
            std::fprintf(log, "G %lld\n", (long long)now);
        }
        return false;
    }

    // Each presented frame, before it is shown.
    void Frame() {
        if (inGameSinceNs == 0 || form->Scene != "Game") return;
        const int64_t now = NowNs();
        const int64_t sinceMs = (now - inGameSinceNs) / 1'000'000 - 2000; // past the level's opening
        if (sinceMs < 0) return;
        if (index == kMover) {
            // Still, then a burst, alternately right-down and left-up so the
            // fish stays in the sea.
            const int64_t cycle = kRestMs + kSwimMs;
            const int64_t inCycle = sinceMs % cycle;
            const bool right = (sinceMs / cycle) % 2 == 0;
            if (inCycle < kSwimMs) form->NudgeLocalFish(right ? 1 : -1, right ? 1 : -1);
            return;
        }
        for (int i = 0; i < vv::SeaState::kPlayerSlots; ++i) {
            const vv::TPlayer* fish = form->world.PlayerFishAt(i);
            if (!fish || fish->PlayerId != moverId || moverId == 0) continue;
            if (fish->X != lastX || fish->Y != lastY) {
                if (lastX >= 0 && now - lastMoveNs >= kStillGapMs * 1'000'000)
                    std::fprintf(log, "D %lld %d %d\n", (long long)now, fish->X, fish->Y);
                lastX = fish->X, lastY = fish->Y;
                lastMoveNs = now;
            }
        }
    }
};

void ProbeDisplay::Flip() {
    if (probe_) probe_->Frame();
    inner_->Flip();
}

int RunGame(int index, bool capped, uint16_t discovery, int seconds, const std::string& logPath) {
    FILE* log = std::fopen(logPath.c_str(), "w");
    if (!log) return 2;
    const fs::path folder = fs::temp_directory_path() / ("vv-mirror-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const char* sub : {"Data", "Sound", "Fonts"}) {
        std::error_code ec;
        fs::create_directory_symlink(fs::path(VV_GAME_DIR) / sub, folder / sub, ec);
    }
    int rc = 0;
    {
        Probe probe;
        probe.log = log;
        probe.index = index;
        probe.endNs = NowNs() + int64_t(seconds) * 1'000'000'000;

        vv::PlatformOptions po; // a window, on whatever video driver SDL is given
        vv::Platform platform = vv::MakeSdlPlatform(po, folder.string() + "/");
        auto display = std::make_unique<ProbeDisplay>(std::move(platform.display), capped);
        ProbeDisplay& displayRef = *display;
        platform.display = std::move(display);
        vv::FormConfig config;
        config.programFolder = folder.string() + "/";
        config.seed = uint32_t(index + 1);
        config.quitRequested = [&probe] { return probe.Pass(); };
        auto form = std::make_unique<vv::TForm1>(std::move(platform), config);
        probe.form = form.get();
        form->Settings.MusicOn = 0;
        form->FormCreate();

        vv::TDXPlay& play = *form->DXPlay1;
        displayRef.Attach(&probe, &play);
        play.DiscoveryPort = discovery;
        play.BroadcastAddresses = {"127.255.255.255"};
        play.TCPIPSetting.HostName = "127.0.0.1";
        play.TCPIPSetting.Port = FreePort();
        play.UseProvider(vv::kTcpIpProviderName);
        form->world.SinglePlayer = false;
        form->world.RoundCount = 1;
        form->Scene = "MP2";
        StampedLink link(play, log);
        form->net.link = &link;
        auto handler = play.OnMessage;
        play.OnMessage = [handler, &probe](vv::TCustomDXPlay& p, const vv::TDXPlayPlayer& from,
                                           const uint8_t* data, std::size_t size) {
            if (size == vv::kPositionMessageSize && from.Name == "P" + std::to_string(kMover))
                std::fprintf(probe.log, "T %lld %u %u\n", (long long)NowNs(),
                             unsigned(data[0] | data[1] << 8), unsigned(data[2] | data[3] << 8));
            handler(p, from, data, size);
        };
        const std::string name = "P" + std::to_string(index);
        try {
            if (index == 0) {
                play.MaxPlayers = kPlayers;
                play.OpenSession(true, "MIRROR", name);
            } else {
                // The host may not be listening yet.
                for (int attempt = 0; attempt < 100; ++attempt) {
                    play.ListSessions();
                    if (!play.SessionNames().empty()) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                play.JoinSession(0, name);
                form->SyncPlayerFish();
            }
            form->Run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "game %d: %s\n", index, e.what());
            rc = 1;
        }
        form->net.link = form->DXPlay1.get();
        form.reset();
    }
    std::fclose(log);
    vv::EndSdlProcess();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return rc;
}

// ------------------------------------------------------------ the run

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

struct Figures {
    std::vector<double> taken, drawn;
    int games = 0;
};

struct Event {
    char kind;
    int64_t ns;
    unsigned x, y;
};

std::vector<Event> ReadLog(const std::string& path) {
    std::vector<Event> events;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Event e{};
        long long ns = 0;
        s >> e.kind >> ns >> e.x >> e.y;
        e.ns = ns;
        events.push_back(e);
    }
    return events;
}

Figures OneRun(const std::string& self, bool capped, int seconds, const fs::path& work) {
    const uint16_t discovery = FreePort();
    std::vector<pid_t> pids;
    std::vector<std::string> logs;
    for (int i = 0; i < kPlayers; ++i) {
        logs.push_back(
            (work / ("game" + std::to_string(i) + (capped ? "-poll" : "-wake") + ".log")).string());
        vv::test::ChildSetup setup;
        setup.deathSignal = SIGKILL;
        // The host lives longest, so no joiner sees it leave mid-round.
        const int lifetime = seconds + 15 + (i == 0 ? 3 : 0) - i;
        pids.push_back(
            vv::test::StartChild({self, "game", std::to_string(i), capped ? "poll" : "wake",
                                  std::to_string(discovery), std::to_string(lifetime), logs.back()},
                                 setup));
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    Figures f;
    for (pid_t pid : pids)
        if (vv::test::WaitChild(pid) == 0) ++f.games;

    // The mover's positions, newest last, by X and Y.
    std::map<std::pair<unsigned, unsigned>, std::vector<int64_t>> sent;
    std::vector<int64_t> setOff; // the first position after standing still
    int64_t previous = 0;
    for (const Event& e : ReadLog(logs[kMover]))
        if (e.kind == 'S') {
            sent[{e.x, e.y}].push_back(e.ns);
            if (previous == 0 || e.ns - previous >= kStillGapMs * 1'000'000) setOff.push_back(e.ns);
            previous = e.ns;
        }
    for (int i = 0; i < kPlayers; ++i) {
        if (i == kMover) continue;
        for (const Event& e : ReadLog(logs[std::size_t(i)])) {
            if (e.kind == 'T') {
                const auto it = sent.find({e.x, e.y});
                if (it == sent.end()) continue;
                const auto at = std::upper_bound(it->second.begin(), it->second.end(), e.ns);
                if (at != it->second.begin()) f.taken.push_back(double(e.ns - *(at - 1)) / 1e6);
            } else if (e.kind == 'D') {
                const auto at = std::upper_bound(setOff.begin(), setOff.end(), e.ns);
                if (at == setOff.begin()) continue;
                const double ms = double(e.ns - *(at - 1)) / 1e6;
                if (ms < double(kStillGapMs + kSwimMs)) f.drawn.push_back(ms);
            }
        }
    }
    return f;
}

int RunBench(const std::string& self, int seconds, int pairs) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path work = fs::temp_directory_path() / ("vv-mirror-run-" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::printf("six game processes on loopback, runs of %d s plus start-up; ms from the mover's send\n",
                seconds);
    std::printf("%-4s %-5s %5s | %7s %7s %7s %7s | %7s %7s %7s %7s | %s\n", "pair", "loop", "games", "taken",
                "p50", "p99", "worst", "drawn", "p50", "p99", "worst", "p50/p99 vs poll (taken; drawn)");
    for (int pair = 1; pair <= pairs; ++pair) {
        Figures poll;
        for (bool capped : {true, false}) {
            Figures f = OneRun(self, capped, seconds, work);
            if (capped) poll = f;
            const auto ratio = [](const std::vector<double>& now, const std::vector<double>& base, double p) {
                const double b = Percentile(base, p);
                return b > 0 ? Percentile(now, p) / b : 0.0;
            };
            std::printf("%-4d %-5s %5d | %7zu %7.2f %7.2f %7.2f | %7zu %7.2f %7.2f %7.2f | %.2fx %.2fx; "
                        "%.2fx %.2fx\n",
                        pair, capped ? "poll" : "wake", f.games, f.taken.size(), Percentile(f.taken, 0.5),
                        Percentile(f.taken, 0.99), Percentile(f.taken, 1.0), f.drawn.size(),
                        Percentile(f.drawn, 0.5), Percentile(f.drawn, 0.99), Percentile(f.drawn, 1.0),
                        ratio(f.taken, poll.taken, 0.5), ratio(f.taken, poll.taken, 0.99),
                        ratio(f.drawn, poll.drawn, 0.5), ratio(f.drawn, poll.drawn, 0.99));
            std::fflush(stdout);
        }
    }
    if (!std::getenv("KEEP")) {
        std::error_code ec;
        fs::remove_all(work, ec);
    } else {
        std::printf("logs kept in %s\n", work.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    if (argc == 7 && std::string(argv[1]) == "game")
        return RunGame(std::atoi(argv[2]), std::string(argv[3]) == "poll", uint16_t(std::atoi(argv[4])),
                       std::atoi(argv[5]), argv[6]);
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    return RunBench(self, seconds, pairs);
}
