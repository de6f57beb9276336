#pragma once
// The main window's timers, read from the game's one clock. Both are polled
// from the main loop; nothing runs on another thread.

#include <cstdint>

#include "platform/platform.h"

namespace vv {

// An interval timer as a window's timer behaves: enabling an enabled timer
// changes nothing, a tick that comes late is not repeated to catch up, and
// the handler may stop or restart its own timer.
class FormTimer {
  public:
    FormTimer(const Clock& clock, uint32_t intervalMs) : clock_(&clock), interval_(intervalMs) {}

    void Start() {
        if (enabled_) return;
        enabled_ = true;
        next_ = clock_->NowMs() + interval_;
    }
    void Stop() { enabled_ = false; }
    bool Enabled() const { return enabled_; }
    uint32_t Interval() const { return interval_; }
    // True when a tick is due now; the next one is then one interval away.
    bool Due() {
        const uint64_t now = clock_->NowMs();
        if (!enabled_ || now < next_) return false;
        next_ = now + interval_;
        return true;
    }
    // Milliseconds until the next tick (0 when due, a large value when off).
    uint64_t MsUntilDue() const {
        if (!enabled_) return UINT64_MAX;
        const uint64_t now = clock_->NowMs();
        return now >= next_ ? 0 : next_ - now;
    }

  private:
    const Clock* clock_;
    uint32_t interval_;
    bool enabled_ = false;
    uint64_t next_ = 0;
};

// The frame timer: ticks from idle processing once at least an interval has
// passed, with the lag count (whole intervals since the last tick, at least
// 1), and keeps a frames-per-second figure recomputed once a second.
class FrameTicker {
  public:
    FrameTicker(const Clock& clock, uint32_t intervalMs) : clock_(&clock), interval_(intervalMs) {
        last_ = fpsStart_ = clock.NowMs();
    }

    bool Enabled = true;
    bool ActiveOnly = true;

    uint32_t Interval() const { return interval_; }
    // The lag count when a tick is due, else 0.
    int Due(bool applicationActive) {
        if (!Enabled || (ActiveOnly && !applicationActive)) return 0;
        const uint64_t now = clock_->NowMs();
        const uint64_t elapsed = now - last_;
        if (elapsed < interval_) return 0;
        last_ = now;
        ++framesThisSecond_;
        if (now - fpsStart_ >= 1000) {
            frameRate_ = int(framesThisSecond_ * 1000 / (now - fpsStart_));
            framesThisSecond_ = 0;
            fpsStart_ = now;
        }
        return int(elapsed / interval_);
    }
    uint64_t MsUntilDue() const {
        const uint64_t now = clock_->NowMs();
        return now - last_ >= interval_ ? 0 : interval_ - (now - last_);
    }
    int FrameRate() const { return frameRate_; }

  private:
    const Clock* clock_;
    uint32_t interval_;
    uint64_t last_ = 0;
    uint64_t fpsStart_ = 0;
    uint64_t framesThisSecond_ = 0;
    int frameRate_ = 0;
};

} // namespace vv
