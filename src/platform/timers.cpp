#include "platform/timers.h"

#include <algorithm>
#include <limits>

namespace vv {

FrameTimer::FrameTimer(const Clock& clock, uint32_t intervalMs)
    : clock_(clock), interval_(std::max<uint32_t>(intervalMs, 1)), lastTick_(clock.NowMs()),
      rateStart_(lastTick_) {}

void FrameTimer::SetInterval(uint32_t ms) {
    interval_ = std::max<uint32_t>(ms, 1);
}

void FrameTimer::SetEnabled(bool on) {
    if (on && !enabled_) {
        lastTick_ = rateStart_ = clock_.NowMs();
        rateTicks_ = 0;
    }
    enabled_ = on;
}

bool FrameTimer::Idle(bool applicationActive) {
    const uint64_t now = clock_.NowMs();
    if (activeOnly_ && !applicationActive) {
        wasActive_ = false;
        return false;
    }
    if (!wasActive_) {
        // Back in front: the next frame comes at once, counted as one interval
        // rather than as the whole time spent in the background.
        wasActive_ = true;
        lastTick_ = now - std::min<uint64_t>(now, interval_);
        rateStart_ = now;
        rateTicks_ = 0;
    }
    if (!enabled_ || now < lastTick_ + interval_) return false;
    const int lag = int(std::max<uint64_t>((now - lastTick_) / interval_, 1));
    lastTick_ = now;
    ++rateTicks_;
    if (now - rateStart_ >= 1000) {
        frameRate_ = int(uint64_t(rateTicks_) * 1000 / (now - rateStart_));
        rateStart_ = now;
        rateTicks_ = 0;
    }
    if (onTimer) onTimer(lag);
    return true;
}

uint32_t FrameTimer::MsUntilDue() const {
    if (!enabled_) return std::numeric_limits<uint32_t>::max();
    const uint64_t now = clock_.NowMs();
    const uint64_t due = lastTick_ + interval_;
    return now >= due ? 0 : uint32_t(due - now);
}

IntervalTimer::IntervalTimer(const Clock& clock, uint32_t intervalMs)
    : clock_(clock), interval_(intervalMs) {}

void IntervalTimer::SetInterval(uint32_t ms) {
    interval_ = ms;
    if (enabled_) due_ = clock_.NowMs() + interval_;
}

void IntervalTimer::SetEnabled(bool on) {
    if (on && !enabled_) due_ = clock_.NowMs() + interval_;
    enabled_ = on;
}

bool IntervalTimer::Poll() {
    // A zero interval never fires, as on the desktop.
    if (!enabled_ || interval_ == 0) return false;
    const uint64_t now = clock_.NowMs();
    if (now < due_) return false;
    // Set before the handler runs: it may switch the timer off or restart it.
    due_ = now + interval_;
    if (onTimer) onTimer();
    return true;
}

uint32_t IntervalTimer::MsUntilDue() const {
    if (!enabled_ || interval_ == 0) return std::numeric_limits<uint32_t>::max();
    const uint64_t now = clock_.NowMs();
    return now >= due_ ? 0 : uint32_t(std::min<uint64_t>(due_ - now, std::numeric_limits<uint32_t>::max()));
}

} // namespace vv
