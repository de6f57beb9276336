#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl_display.h"
#include "platform/sdl_input.h"
#include "platform/sdl_music.h"
#include "platform/sdl_shell.h"
#include "platform/sdl_sound.h"

namespace vv {

Platform MakeSdlPlatform(const PlatformOptions& options, const std::string& fontFolder) {
    if (options.headless) {
        // Only the drivers SDL starts from here on; a process that already
        // started its subsystems keeps what it has.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    Platform p;
    p.clock = std::make_unique<SystemClock>();
    auto display = std::make_unique<SdlDisplay>(options, fontFolder);
    SdlDisplay& displayRef = *display;
    p.display = std::move(display);
    p.input = std::make_unique<SdlInput>(!options.headless || options.headlessPads);
    p.sound = std::make_unique<SdlSoundDevice>();
    p.music = std::make_unique<SdlMusic>();
    p.shell = std::make_unique<SdlShell>(displayRef);
    if (options.headless) {
        // Everything that reads the hints has started; later starts choose for themselves.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!options.startWindowed) displayRef.SetFullScreen(true);
    return p;
}

void EndSdlProcess() {
    SDL_Quit();
}

} // namespace vv
