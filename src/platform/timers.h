#pragma once
// The game's two kinds of timer, both driven from the main loop's idle
// processing on the one thread: the frame timer and the interval timers.
// They read a Clock, so tests step them with a VirtualClock.

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace vv {

// Ticks at most once per idle pass, once `Interval` ms have passed since the
// previous tick, handing its handler the lag count: the whole intervals that
// passed, at least 1.
class FrameTimer {
  public:
    explicit FrameTimer(const Clock& clock, uint32_t intervalMs = 16);

    std::function<void(int lagCount)> onTimer;

    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t ms);
    bool Enabled() const { return enabled_; }
    // Enabling starts the count afresh, so a timer stopped for a while does
    // not come back with a huge lag.
    void SetEnabled(bool on);
    // With ActiveOnly the timer does not run while the application is inactive.
    bool ActiveOnly() const { return activeOnly_; }
    void SetActiveOnly(bool on) { activeOnly_ = on; }

    // One idle pass. Returns whether the timer ticked.
    bool Idle(bool applicationActive);
    // Milliseconds until the next tick is due (0 when due now); lets the loop
    // sleep instead of spinning.
    uint32_t MsUntilDue() const;
    // Ticks per second, recomputed once a second.
    int FrameRate() const { return frameRate_; }

  private:
    const Clock& clock_;
    uint32_t interval_;
    bool enabled_ = true;
    bool activeOnly_ = true;
    bool wasActive_ = true;
    uint64_t lastTick_;
    uint64_t rateStart_;
    int rateTicks_ = 0;
    int frameRate_ = 0;
};

// A timer whose handler runs on the polling thread each time its interval
// has passed. Like the desktop's timers, setting Enabled when it is already
// on changes nothing; switching it off and on, or changing the interval,
// starts the interval again from now. A late poll fires once, not once per
// missed interval.
class IntervalTimer {
  public:
    IntervalTimer(const Clock& clock, uint32_t intervalMs);

    std::function<void()> onTimer;

    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Fires the handler if the interval has passed; returns whether it fired.
    bool Poll();
    // Milliseconds until the timer is due; UINT32_MAX while it is off.
    uint32_t MsUntilDue() const;

  private:
    const Clock& clock_;
    uint32_t interval_;
    bool enabled_ = false;
    uint64_t due_ = 0;
};

} // namespace vv
