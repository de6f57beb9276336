#include "world/remote_track.h"

#include <algorithm>
#include <cmath>

namespace vv {

namespace {
// A pause this long between positions is a fish at rest, not an uneven line.
constexpr double kRestGapMs = 500;
} // namespace

void RemoteTrack::Arrive(double x, double y, uint64_t nowMs) {
    if (!known_) {
        Place(x, y, nowMs);
        return;
    }
    const TrackPoint before = At(nowMs);
    // The first positions are shown as they are: there is nothing to ease from.
    const bool first = placedTime_ == nowMs;
    // Positions that came together were still sent a frame apart.
    const double span = std::max(double(nowMs - lastTime_), double(kSenderFrameMs));
    // Its machine sends a position only when it changes: the same one again
    // is the line making sure of where the fish stopped. The fish rests
    // there; the next position's speed still counts from when it got there.
    const bool repeated = x == last_.x && y == last_.y;
    if (span >= kRestGapMs || repeated) {
        speed_ = {};
        moving_ = false;
    } else {
        // A position further off than any fish swims in that time corrects
        // where the fish was, not how fast it goes: the speed stays as it was.
        // Otherwise it is averaged with the speed before, so that a position
        // out of order does not turn the fish round.
        const TrackPoint v{(x - last_.x) / span, (y - last_.y) / span};
        const bool correction = std::abs(v.x) > kFastestPxPerMs || std::abs(v.y) > kFastestPxPerMs;
        if (!correction) speed_ = moving_ ? TrackPoint{(v.x + speed_.x) / 2, (v.y + speed_.y) / 2} : v;
        moving_ = true;
    }
    last_ = {x, y};
    if (!repeated) lastTime_ = nowMs;
    const TrackPoint after = Reckoned(nowMs);
    TrackPoint off{before.x - after.x, before.y - after.y};
    if (first || std::hypot(off.x, off.y) > kSnapDistance) off = {};
    offset_ = off;
    offsetTime_ = nowMs;
}

void RemoteTrack::Place(double x, double y, uint64_t nowMs) {
    known_ = true;
    placedTime_ = nowMs;
    moving_ = false;
    last_ = {x, y};
    speed_ = {};
    lastTime_ = nowMs;
    offset_ = {};
    offsetTime_ = nowMs;
}

TrackPoint RemoteTrack::At(uint64_t nowMs) const {
    const TrackPoint reckoned = Reckoned(nowMs);
    const TrackPoint off = Offset(nowMs);
    return {reckoned.x + off.x, reckoned.y + off.y};
}

TrackPoint RemoteTrack::Offset(uint64_t nowMs) const {
    if (nowMs <= offsetTime_) return offset_;
    const double k = std::exp(-double(nowMs - offsetTime_) / kEaseMs);
    return {offset_.x * k, offset_.y * k};
}

TrackPoint RemoteTrack::Reckoned(uint64_t nowMs) const {
    // Silence that outlasts the stretch carried on is a fish that stopped, or
    // a machine that stopped sending: it drifts back to where it was last
    // seen, so what others can bite ends up where the fish really is.
    const double past = nowMs > lastTime_ ? double(nowMs - lastTime_) : 0;
    const double ahead = past <= kExtrapolateMs ? past : std::max(0.0, 2.0 * kExtrapolateMs - past);
    return {last_.x + speed_.x * ahead, last_.y + speed_.y * ahead};
}

} // namespace vv
