/*
 * Drives FrameTimer and IntervalTimer from a VirtualClock, so every tick depends only on the
 * test's Advance calls. FrameTimer ticks from Idle every 16 ms and passes onTimer the whole
 * intervals since its previous tick. IntervalTimer calls its handler from Poll once its interval
 * has passed while enabled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/timers.h"

namespace vv {
namespace {

struct FrameTimerTest : ::testing::Test {
    VirtualClock clock;
    FrameTimer timer{clock};
    std::vector<int> lags;
    void SetUp() override {
        timer.onTimer = [this](int lag) { lags.push_back(lag); };
    }
};

TEST_F(FrameTimerTest, TicksOncePerIntervalWithTheLagCount) {
    clock.Advance(15);
    EXPECT_FALSE(timer.Idle(true));
    clock.Advance(1);
    EXPECT_TRUE(timer.Idle(true));
    EXPECT_FALSE(timer.Idle(true)); // once per interval, not once per pass
    // The first tick came at 16 ms with lag 1. This one, at 56 ms, covers 40 ms, which is two
    // whole intervals; the next, 83 ms later, covers five. Each tick restarts the interval, so 16
    // ms remain right after it.
    clock.Advance(40);
    EXPECT_TRUE(timer.Idle(true));
    clock.Advance(16 * 5 + 3);
    EXPECT_TRUE(timer.Idle(true));
    EXPECT_EQ(lags, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(timer.MsUntilDue(), 16u);
    clock.Advance(10);
    EXPECT_EQ(timer.MsUntilDue(), 6u);
}

TEST_F(FrameTimerTest, StandsStillWhileInactiveAndComesBackWithoutABacklog) {
    clock.Advance(100);
    EXPECT_FALSE(timer.Idle(false));
    clock.Advance(5000);
    EXPECT_FALSE(timer.Idle(false));
    // Time spent inactive is dropped, so coming back ticks at once with lag 1.
    EXPECT_TRUE(timer.Idle(true)); // a frame at once on return, without the backlog
    clock.Advance(16);
    EXPECT_TRUE(timer.Idle(true));
    EXPECT_EQ(lags, (std::vector<int>{1, 1}));

    timer.SetActiveOnly(false);
    clock.Advance(16);
    EXPECT_TRUE(timer.Idle(false));
}

TEST_F(FrameTimerTest, DisabledTimerNeverTicksAndRestartsFresh) {
    timer.SetEnabled(false);
    clock.Advance(1000);
    EXPECT_FALSE(timer.Idle(true));
    // Re-enabling starts a fresh interval, so the 1000 ms spent disabled add no lag.
    timer.SetEnabled(true);
    clock.Advance(16);
    EXPECT_TRUE(timer.Idle(true));
    EXPECT_EQ(lags, std::vector<int>{1});
}

TEST_F(FrameTimerTest, FrameRateIsRecomputedEachSecond) {
    EXPECT_EQ(timer.FrameRate(), 0);
    for (int i = 0; i < 63; ++i) {
        clock.Advance(16);
        timer.Idle(true);
    }
    // 63 ticks over 1008 ms is 62.5 a second, reported as 62; 40 ticks 32 ms apart give 31.25,
    // reported as 31.
    EXPECT_EQ(timer.FrameRate(), 62); // 63 ticks in 1008 ms
    for (int i = 0; i < 40; ++i) {
        clock.Advance(32);
        timer.Idle(true);
    }
    EXPECT_EQ(timer.FrameRate(), 31);
}

struct IntervalTimerTest : ::testing::Test {
    VirtualClock clock;
    IntervalTimer timer{clock, 2000};
    int fired = 0;
    void SetUp() override {
        timer.onTimer = [this] { ++fired; };
    }
};

TEST_F(IntervalTimerTest, FiresEachIntervalOnlyWhileEnabled) {
    clock.Advance(5000);
    EXPECT_FALSE(timer.Poll()); // starts disabled
    timer.SetEnabled(true);
    clock.Advance(1999);
    EXPECT_FALSE(timer.Poll());
    clock.Advance(1);
    // Due 2000 ms after enabling: the 5000 ms spent disabled do not count.
    EXPECT_TRUE(timer.Poll());
    // A late poll fires once, and the next interval counts from then.
    clock.Advance(7000);
    // Fires once despite being 7000 ms late, and the next fire is due 2000 ms after this poll.
    EXPECT_TRUE(timer.Poll());
    EXPECT_FALSE(timer.Poll());
    clock.Advance(2000);
    EXPECT_TRUE(timer.Poll());
    EXPECT_EQ(fired, 3);
    timer.SetEnabled(false);
    clock.Advance(10000);
    EXPECT_FALSE(timer.Poll());
    EXPECT_EQ(timer.MsUntilDue(), UINT32_MAX);
}

TEST_F(IntervalTimerTest, EnablingARunningTimerDoesNotRestartIt) {
    timer.SetEnabled(true);
    clock.Advance(1500);
    timer.SetEnabled(true);
    clock.Advance(500);
    EXPECT_TRUE(timer.Poll());

    clock.Advance(1500);
    timer.SetEnabled(false);
    timer.SetEnabled(true); // off and on: a fresh interval
    clock.Advance(500);
    EXPECT_FALSE(timer.Poll());
    EXPECT_EQ(timer.MsUntilDue(), 1500u);

    timer.SetInterval(100); // a new interval restarts the count
    clock.Advance(99);
    EXPECT_FALSE(timer.Poll());
    clock.Advance(1);
    EXPECT_TRUE(timer.Poll());
}

TEST_F(IntervalTimerTest, HandlerMayStopOrRestartItsOwnTimer) {
    // Poll must cope with the handler disabling its own timer or changing the interval mid-call;
    // after SetInterval(500), the next fire comes 500 ms later.
    timer.onTimer = [this] {
        ++fired;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    clock.Advance(2000);
    EXPECT_TRUE(timer.Poll());
    clock.Advance(4000);
    EXPECT_FALSE(timer.Poll());
    EXPECT_EQ(fired, 1);

    timer.onTimer = [this] {
        ++fired;
        timer.SetInterval(500);
    };
    timer.SetEnabled(true);
    clock.Advance(2000);
    EXPECT_TRUE(timer.Poll());
    clock.Advance(500);
    EXPECT_TRUE(timer.Poll());
    EXPECT_EQ(fired, 3);
}

} // namespace
} // namespace vv
