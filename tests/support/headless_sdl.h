#pragma once
// SDL's dummy drivers for every test that starts SDL: no window or sound
// card is needed. Include before anything starts SDL.

#include <cstdlib>

namespace vv::test {

inline bool UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

} // namespace vv::test
