#pragma once
// The main window's timers, read from the game's one clock. Both are polled
// from the main loop; their handlers run on that thread.

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace vv {

// An interval timer as a window's timer behaves: enabling an enabled timer
// changes nothing, switching it off and on starts the interval afresh, a poll
// that comes late fires once rather than catching up, and the handler may
// switch its own timer off or on.
class FormTimer {
  public:
    FormTimer(const Clock& clock, uint32_t intervalMs) : clock_(&clock), interval_(intervalMs) {}

    std::function<void()> onTimer;

    uint32_t Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) {
        if (on == enabled_) return;
        enabled_ = on;
        if (on) due_ = clock_->NowMs() + interval_;
    }
    // Fires the handler if the interval has passed; returns whether it fired.
    bool Poll() {
        const uint64_t now = clock_->NowMs();
        if (!enabled_ || now < due_) return false;
        due_ = now + interval_;
        if (onTimer) onTimer();
        return true;
    }
    // Milliseconds until the timer is due; UINT32_MAX while it is off.
    uint32_t MsUntilDue() const {
        if (!enabled_) return UINT32_MAX;
        const uint64_t now = clock_->NowMs();
        return now >= due_ ? 0 : uint32_t(due_ - now);
    }

  private:
    const Clock* clock_;
    uint32_t interval_;
    bool enabled_ = false;
    uint64_t due_ = 0;
};

// The frame timer: ticks from idle processing once at least an interval has
// passed, handing its handler the lag count (whole intervals since the last
// tick, at least 1), and keeps a frames-per-second figure recomputed once a
// second. With ActiveOnly it does not run while the application is inactive.
class FrameTicker {
  public:
    FrameTicker(const Clock& clock, uint32_t intervalMs) : clock_(&clock), interval_(intervalMs) {
        last_ = rateStart_ = clock.NowMs();
    }

    std::function<void(int lagCount)> onTimer;

    uint32_t Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }
    // Enabling starts the count afresh, so a timer stopped for a while does
    // not come back with a huge lag.
    void SetEnabled(bool on) {
        if (on && !enabled_) last_ = clock_->NowMs();
        enabled_ = on;
    }
    bool ActiveOnly() const { return activeOnly_; }
    void SetActiveOnly(bool on) { activeOnly_ = on; }

    // One idle pass. Returns whether the timer ticked.
    bool Idle(bool applicationActive) {
        if (!enabled_ || (activeOnly_ && !applicationActive)) return false;
        const uint64_t now = clock_->NowMs();
        const uint64_t elapsed = now - last_;
        if (elapsed < interval_) return false;
        last_ = now;
        ++rateTicks_;
        if (now - rateStart_ >= 1000) {
            frameRate_ = int(uint64_t(rateTicks_) * 1000 / (now - rateStart_));
            rateTicks_ = 0;
            rateStart_ = now;
        }
        if (onTimer) onTimer(int(elapsed / interval_));
        return true;
    }
    // Milliseconds until the next tick is due (0 when due now).
    uint32_t MsUntilDue() const {
        const uint64_t now = clock_->NowMs();
        return now - last_ >= interval_ ? 0 : uint32_t(interval_ - (now - last_));
    }
    int FrameRate() const { return frameRate_; }

  private:
    const Clock* clock_;
    uint32_t interval_;
    bool enabled_ = true;
    bool activeOnly_ = true;
    uint64_t last_ = 0;
    uint64_t rateStart_ = 0;
    int rateTicks_ = 0;
    int frameRate_ = 0;
};

} // namespace vv
