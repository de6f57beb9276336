/*
 * Reads SDL's millisecond tick count, which starts when SDL is initialised.
 */
#include <SDL.h>

#include "platform/platform.h"

namespace vv {

uint64_t SystemClock::NowMs() const {
    return SDL_GetTicks64();
}

} // namespace vv
