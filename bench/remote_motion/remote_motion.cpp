// One fish swims on one machine; another machine draws it. For
// bench/remote_motion.sh, which runs the two halves in network namespaces
// joined by a slow, lossy line and compares the logs.
//
//   vodovorot_remote_motion send SECONDS LOG
//   vodovorot_remote_motion receive LOG HOST_ADDRESS
//
// The sender hosts two sessions and swims one fish in both: its positions go
// out as the game sends them ("newest", unguaranteed but sequenced) in one and
// guaranteed like any message ("guaranteed") in the other, so both see the
// same line at the same time. Its fish is steered the way a player steers
// (a key held for a while, now and then a rest) with the game's own fish
// physics, one step a frame; every frame's place goes in its log as
// "NANOSECONDS X Y" (steady clock, shared by namespaces on one machine).
//
// The receiver joins both and draws the fish each frame as the game would
// now (the track: carried on at its speed, corrections eased) and as it did
// before (at the newest position received). The track is kept within the
// sea's width, as the game keeps it. It logs one line a frame:
// "NANOSECONDS" and then X Y for: guaranteed+newest, guaranteed+track,
// sequenced+newest, sequenced+track. Both end when the sender says so.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "net/dxplay.h"
#include "net/game_message.h"
#include "world/remote_track.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::milliseconds(16);
constexpr const char* kSessionNames[2] = {"SEQUENCED", "GUARANTEED"};
constexpr uint16_t kSessionPorts[2] = {23470, 23471};
constexpr uint16_t kDiscoveryPorts[2] = {23472, 23473};
const std::string kEnd = "the end"; // a game message's length: never a position

int64_t Nanos(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

void Configure(vv::TDXPlay& play, int session) {
    play.TCPIPSetting.Port = kSessionPorts[session];
    play.DiscoveryPort = kDiscoveryPorts[session];
    play.LatestOnlyBelow = vv::kShortestGameMessage;
    play.GuaranteedState = session == 1;
    play.UseProvider(vv::kTcpIpProviderName);
}

// The player's fish as the game moves it: 0.3 px a frame faster while a key
// is held, up to 7; 0.1 slower a frame when none is; kept in the sea.
struct Fish {
    double x = 400, y = 300, speedX = 0, speedY = 0;
    int keyX = 0, keyY = 0;
    static void Drag(double& s) { s += s < 0 ? 0.1 : s > 0 ? -0.1 : 0; }
    static void Push(double& s, int key) {
        if (key < 0 && s >= -7) s -= 0.3;
        if (key > 0 && s <= 7) s += 0.3;
        if (key == 0) Drag(s);
    }
    void Step() {
        Push(speedY, keyY);
        Push(speedX, keyX);
        const double nx = x + speedX, ny = y + speedY;
        if (nx > 0 && nx < 800 - 60) x = std::round(nx);
        if (ny > 63 && ny < 600 - 40) y = std::round(ny);
    }
};

int Send(double seconds, const std::string& logPath) {
    vv::TDXPlay plays[2];
    for (int i = 0; i < 2; ++i) {
        Configure(plays[i], i);
        plays[i].OpenSession(true, kSessionNames[i], "Sender");
    }
    std::printf("HOSTING\n");
    std::fflush(stdout);
    const auto joinBy = Clock::now() + std::chrono::seconds(120);
    while (plays[0].Players().Count() < 2 || plays[1].Players().Count() < 2) {
        if (Clock::now() > joinBy) {
            std::fprintf(stderr, "nobody joined\n");
            return 1;
        }
        for (auto& p : plays)
            p.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Both links settle before the fish swims.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::ofstream log(logPath);
    std::mt19937 rng(24);
    Fish fish;
    int keyFrames = 0;
    const auto start = Clock::now();
    auto next = start;
    int lastX = -1, lastY = -1;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_until(next);
        next += kFrame;
        if (keyFrames-- <= 0) {
            // A key held for a while; now and then a rest, when the fish stops.
            if (std::uniform_int_distribution(0, 6)(rng) == 0) {
                fish.keyX = fish.keyY = 0;
                keyFrames = std::uniform_int_distribution(30, 120)(rng);
            } else {
                fish.keyX = std::uniform_int_distribution(-1, 1)(rng);
                fish.keyY = std::uniform_int_distribution(-1, 1)(rng);
                keyFrames = std::uniform_int_distribution(12, 75)(rng);
            }
        }
        fish.Step();
        const int x = int(fish.x), y = int(fish.y);
        log << Nanos(Clock::now()) << ' ' << x << ' ' << y << '\n';
        if (x != lastX || y != lastY) {
            const auto bytes = vv::EncodePositionMessage({uint16_t(x), uint16_t(y)});
            for (auto& p : plays)
                p.SendData(0, bytes.data(), bytes.size());
            lastX = x;
            lastY = y;
        }
        for (auto& p : plays)
            p.Poll();
    }
    for (auto& p : plays)
        p.SendData(0, kEnd.data(), kEnd.size());
    // Time for the end to get through, resends and all.
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
        for (auto& p : plays)
            p.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

int Receive(const std::string& logPath, const std::string& hostAddress) {
    struct Drawn {
        int newestX = -1, newestY = -1;
        vv::RemoteTrack track;
        bool ended = false;
        int positions = 0;
    };
    Drawn drawn[2];
    std::mutex mu;
    std::condition_variable woken;
    bool waiting = false;
    vv::TDXPlay plays[2];
    for (int i = 0; i < 2; ++i) {
        Configure(plays[i], i);
        plays[i].TCPIPSetting.HostName = hostAddress;
        plays[i].OnEventsWaiting = [&] {
            std::lock_guard lock(mu);
            waiting = true;
            woken.notify_one();
        };
        plays[i].OnMessage = [&drawn, i](vv::TCustomDXPlay&, const vv::TDXPlayPlayer&, const uint8_t* data,
                                         std::size_t size) {
            if (std::string(reinterpret_cast<const char*>(data), size) == kEnd) drawn[i].ended = true;
            const auto p = vv::DecodePositionMessage({data, size});
            if (!p) return;
            ++drawn[i].positions;
            drawn[i].newestX = p->X;
            drawn[i].newestY = p->Y;
            drawn[i].track.Arrive(p->X, p->Y, uint64_t(Nanos(Clock::now()) / 1000000));
        };
        plays[i].OnDeletePlayer = [&drawn, i](vv::TCustomDXPlay&, const vv::TDXPlayPlayer&) {
            std::printf("%s: the sender's link died\n", kSessionNames[i]);
            drawn[i].ended = true;
        };
        // The listing may be lost on the way: ask again.
        for (int attempt = 0;; ++attempt) {
            try {
                plays[i].ListSessions();
                plays[i].OpenSession(false, kSessionNames[i], "Receiver");
                break;
            } catch (const vv::EDXPlayError& e) {
                if (attempt == 20) {
                    std::fprintf(stderr, "cannot join %s: %s\n", kSessionNames[i], e.what());
                    return 1;
                }
            }
        }
    }
    std::printf("JOINED\n");
    std::fflush(stdout);
    std::ofstream log(logPath);
    auto next = Clock::now();
    // One session's end waits for the other's a while; a line that holds it
    // back longer is counted as such.
    std::optional<Clock::time_point> giveUp;
    while (!(drawn[0].ended && drawn[1].ended) && (!giveUp || Clock::now() < *giveUp)) {
        if (!giveUp && (drawn[0].ended || drawn[1].ended)) giveUp = Clock::now() + std::chrono::seconds(30);
        {
            // As the game's loop: asleep until the next frame or the network.
            std::unique_lock lock(mu);
            woken.wait_until(lock, next, [&] { return waiting; });
            waiting = false;
        }
        for (auto& p : plays)
            p.Poll();
        const auto now = Clock::now();
        if (now < next) continue;
        next += kFrame;
        if (next < now) next = now + kFrame;
        const uint64_t nowMs = uint64_t(Nanos(now) / 1000000);
        log << Nanos(now);
        for (int i : {1, 0}) {
            const Drawn& d = drawn[i];
            if (d.track.Empty()) {
                log << " - - - -";
                continue;
            }
            const vv::TrackPoint t = d.track.At(nowMs);
            log << ' ' << d.newestX << ' ' << d.newestY << ' ' << std::clamp(std::lround(t.x), 1L, 800L - 60)
                << ' ' << std::lround(t.y);
        }
        log << '\n';
    }
    for (int i = 0; i < 2; ++i)
        std::printf("%s: %d positions received%s\n", kSessionNames[i], drawn[i].positions,
                    drawn[i].ended ? "" : ", the end never came");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "send" && argc == 4) return Send(std::atof(argv[2]), argv[3]);
        if (mode == "receive" && argc == 4) return Receive(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: vodovorot_remote_motion send SECONDS LOG | receive LOG HOST_ADDRESS\n");
    return 2;
}
