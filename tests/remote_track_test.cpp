// Another player's fish as drawn here, against where it really was, for the
// ways positions come over a real line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "world/remote_track.h"

namespace vv {
namespace {

constexpr uint64_t kStart = 10'000;
constexpr int kFrameMs = 16;
constexpr int kSent = 60;           // a second of swimming, one position a frame
constexpr double kPxPerFrame = 4.0; // a fish at a steady speed, to the right
constexpr int kLineMs = 50;         // the line's own delay, taken off before comparing

double TrueX(double sentMs) {
    return 100 + kPxPerFrame * (sentMs - double(kStart)) / kFrameMs;
}

struct Arrival {
    uint64_t at;
    int sample; // which position: sent at kStart + sample * kFrameMs
};

// Arrival times for each pattern; a sample left out never arrives.
std::vector<Arrival> Steady() {
    std::vector<Arrival> a;
    for (int i = 0; i < kSent; ++i)
        a.push_back({kStart + uint64_t(i * kFrameMs + kLineMs), i});
    return a;
}

// Eight at a time, as when a line hands over what it held.
std::vector<Arrival> Bunched() {
    std::vector<Arrival> a;
    for (int i = 0; i < kSent; ++i)
        a.push_back({kStart + uint64_t((i / 8 * 8 + 7) * kFrameMs + kLineMs), i});
    return a;
}

// A fifth of a second of positions lost on the way.
std::vector<Arrival> Lost() {
    std::vector<Arrival> a;
    for (const Arrival& x : Steady())
        if (x.sample < 20 || x.sample >= 32) a.push_back(x);
    return a;
}

// One position held back by a resend, and everything behind it with it.
std::vector<Arrival> Late() {
    std::vector<Arrival> a;
    const uint64_t released = kStart + uint64_t(20 * kFrameMs + kLineMs + 250);
    for (const Arrival& x : Steady())
        a.push_back({x.sample >= 20 && x.at < released ? released : x.at, x.sample});
    return a;
}

// Each pair swapped on the way.
std::vector<Arrival> Reordered() {
    std::vector<Arrival> a = Steady();
    for (std::size_t i = 0; i + 1 < a.size(); i += 2)
        std::swap(a[i].at, a[i + 1].at);
    std::stable_sort(a.begin(), a.end(), [](const Arrival& l, const Arrival& r) { return l.at < r.at; });
    return a;
}

struct Drawn {
    double maxStep = 0;      // the largest move between two frames
    double maxError = 0;     // the largest distance from where the fish was, the line's delay taken off
    double longestStill = 0; // the longest time the drawn fish stood still while it swam
    double finalX = 0;       // long after the last position
    double lastArrivedX = 0;
};

Drawn Play(const std::vector<Arrival>& arrivals) {
    RemoteTrack track;
    Drawn r;
    std::size_t next = 0;
    double prevX = NAN;
    uint64_t stillSince = 0;
    const uint64_t swimEnds = kStart + uint64_t((kSent - 1) * kFrameMs + kLineMs);
    for (uint64_t now = arrivals.front().at; now < swimEnds + 2000; now += kFrameMs) {
        while (next < arrivals.size() && arrivals[next].at <= now) {
            const double x = TrueX(double(kStart + uint64_t(arrivals[next].sample * kFrameMs)));
            track.Arrive(x, 300, now);
            r.lastArrivedX = x;
            ++next;
        }
        const TrackPoint p = track.At(now);
        EXPECT_EQ(p.y, 300);
        if (!std::isnan(prevX)) {
            r.maxStep = std::max(r.maxStep, std::abs(p.x - prevX));
            if (std::abs(p.x - prevX) > 0.01) stillSince = now;
            if (now <= swimEnds) r.longestStill = std::max(r.longestStill, double(now - stillSince));
        } else {
            stillSince = now;
        }
        if (now <= swimEnds) r.maxError = std::max(r.maxError, std::abs(p.x - TrueX(double(now - kLineMs))));
        prevX = p.x;
        r.finalX = p.x;
    }
    return r;
}

TEST(RemoteTrack, DrawnMotionForEachWayPositionsArrive) {
    const double speed = kPxPerFrame;
    struct Case {
        std::string name;
        std::vector<Arrival> arrivals;
        double maxError; // px from where the fish was, the line's delay taken off
        double maxStep;  // px between two frames
    } cases[] = {
        // One frame behind on a steady line.
        {"steady", Steady(), speed + 1, speed + 1},
        // Shown a little further back, so the bunches play out one by one.
        {"bunched", Bunched(), 8 * speed, 2 * speed},
        // Carried on across the gap at its speed.
        {"lost", Lost(), speed + 1, speed + 1},
        // Carried on through the stall; the held positions change little.
        {"late", Late(), 4 * speed, 2 * speed},
        // A position has no number to put it back in order by: each swap
        // shows as a small step back, no larger than the line's own.
        {"reordered", Reordered(), 3 * speed, 4 * speed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn r = Play(c.arrivals);
        EXPECT_LE(r.maxError, c.maxError);
        // Never a jump.
        EXPECT_LE(r.maxStep, c.maxStep);
        // Never frozen while the fish swims.
        EXPECT_LT(r.longestStill, 100);
        // Once the fish rests, it is drawn exactly where it stopped.
        EXPECT_DOUBLE_EQ(r.finalX, r.lastArrivedX);
    }
}

TEST(RemoteTrack, FirstPositionAndJumpsAreTakenAtOnce) {
    RemoteTrack t;
    EXPECT_TRUE(t.Empty());
    t.Arrive(200, 100, 5000);
    EXPECT_EQ(t.At(5000).x, 200);
    EXPECT_EQ(t.At(5000).y, 100);
    // The sender's fish respawned far away: no slide across the sea.
    t.Arrive(600, 400, 5600);
    t.Arrive(604, 400, 5616);
    const TrackPoint p = t.At(5616);
    EXPECT_NEAR(p.x, 602, 3);
    EXPECT_EQ(p.y, 400);
    // This machine put the fish somewhere: drawn there, and what came before
    // is no longer carried on.
    t.Place(50, 60, 5700);
    EXPECT_EQ(t.At(5700).x, 50);
    EXPECT_EQ(t.At(6500).x, 50);
    EXPECT_EQ(t.At(6500).y, 60);
}

TEST(RemoteTrack, ACorrectionIsEasedInNotJumped) {
    RemoteTrack t;
    t.Arrive(100, 100, 1000);
    t.Arrive(104, 100, 1016);
    const double before = t.At(1032).x;
    // A position that disagrees by 60 px with what is shown.
    t.Arrive(170, 100, 1032);
    EXPECT_DOUBLE_EQ(t.At(1032).x, before);
    const double next = t.At(1048).x;
    EXPECT_GT(next, before);
    EXPECT_LT(next - before, 30);
    // Carried on at the speed it had, not the correction's, and at rest in
    // the end where the last position put it.
    const double speed = (t.At(1264).x - t.At(1200).x) / 64;
    EXPECT_GT(speed, 0.1);
    EXPECT_LT(speed, 0.5);
    EXPECT_NEAR(t.At(1600).x, 170, 0.1);
}

// A fish that stops sends nothing more; its last position comes once more a
// moment later. The fish carried on past it comes back and rests there, not
// carried on further at any speed; and when it sets off again its speed is
// measured from when it stopped, however soon after the repeat it moves.
TEST(RemoteTrack, ThePositionRepeatedIsAFishAtRest) {
    RemoteTrack t;
    for (int i = 0; i <= 10; ++i)
        t.Arrive(100 + 6 * i, 200, 1000 + uint64_t(16 * i));
    const uint64_t repeated = 1160 + 120;
    const double overshoot = t.At(repeated).x - 160;
    EXPECT_GT(overshoot, 20); // what the silence alone cannot tell from a lost position
    t.Arrive(160, 200, repeated);
    double prev = t.At(repeated).x;
    for (uint64_t now = repeated + 16; now <= repeated + 400; now += 16) {
        const double x = t.At(now).x;
        EXPECT_LE(x, prev + 1e-9) << now;
        EXPECT_GE(x, 160 - 1e-9) << now;
        prev = x;
    }
    EXPECT_NEAR(t.At(repeated + 240).x, 160, 0.03 * overshoot);

    // Creeping a pixel a frame, stopped, its place repeated 70 ms later, and
    // a pixel on 20 ms after that: a pixel in 90 ms, not in 20.
    RemoteTrack slow;
    for (int i = 0; i <= 10; ++i)
        slow.Arrive(150 + i, 200, 1000 + uint64_t(16 * i));
    slow.Arrive(160, 200, 1230);
    slow.Arrive(161, 200, 1250);
    EXPECT_LT(slow.At(1350).x, 164);
}

} // namespace
} // namespace vv
