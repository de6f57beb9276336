#pragma once
// The main window's timers are the platform's: `Timer1`-`Timer3` are interval
// timers and `DXTimer1` the frame timer, all read from the game's one clock
// and polled from the main loop, so their handlers run on that thread.

#include "platform/timers.h"

namespace vv {

using FormTimer = IntervalTimer;
using FrameTicker = FrameTimer;

} // namespace vv
