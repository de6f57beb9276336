#pragma once
// Where another player's fish is drawn, from the positions its machine sends.
//
// A position carries no time of its own, and over a real line positions come
// late, several at once after a gap, or not at all. Each is kept with the time
// it arrived and the speed it shows; between positions, and across a gap, the
// fish goes on at that speed (it has inertia: it cannot stop or turn within a
// few frames), and when a position comes that disagrees with what is shown,
// the difference melts away over a few frames instead of jumping. Silence that
// lasts brings the fish back to where it was last seen; the last position
// coming again (the line makes sure of it when the fish stops) brings it there
// at once, eased. Pure: time is handed in.
//
// Nothing is held back to be shown later: a buffer that shows positions
// behind their arrival only adds to the line's lag, and carrying the fish on
// at its speed is closer to the truth than waiting for what the line holds.

#include <cstdint>

namespace vv {

struct TrackPoint {
    double x = 0, y = 0;
};

class RemoteTrack {
  public:
    // How often a swimming fish's machine sends: once a frame.
    static constexpr int kSenderFrameMs = 16;
    // How long the fish goes on past the newest position at its speed;
    // silence past that brings it back as slowly to the newest position.
    static constexpr int kExtrapolateMs = 250;
    // Twice as fast as any fish swims (7 px a frame).
    static constexpr double kFastestPxPerMs = 1.0;
    // A correction loses about two thirds of what is left every this long.
    static constexpr int kEaseMs = 60;
    // A difference this large is a jump on the sender's side (a respawn), not
    // a late position: it is taken at once.
    static constexpr double kSnapDistance = 250;

    // A position that came in at `nowMs`.
    void Arrive(double x, double y, uint64_t nowMs);
    // The fish was put somewhere by this machine's own rules: what came before
    // no longer applies.
    void Place(double x, double y, uint64_t nowMs);
    // Where the fish is drawn at `nowMs`; calls must not go back in time.
    TrackPoint At(uint64_t nowMs) const;
    bool Empty() const { return !known_; }

  private:
    TrackPoint Reckoned(uint64_t nowMs) const;
    TrackPoint Offset(uint64_t nowMs) const;

    bool known_ = false;
    bool moving_ = false; // the newest position has a speed of its own
    TrackPoint last_;     // the newest position
    TrackPoint speed_;    // px per ms
    uint64_t lastTime_ = 0;
    uint64_t placedTime_ = 0;
    TrackPoint offset_; // what is left of the corrections, at offsetTime_
    uint64_t offsetTime_ = 0;
};

} // namespace vv
