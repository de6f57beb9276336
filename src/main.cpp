// The main routine: creates the main window, runs its loop, then the exit launcher.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

int main(int, char**) {
    char* base = SDL_GetBasePath();
    const std::string folder = base ? base : "./";
    SDL_free(base);
    try {
        vv::Platform platform = vv::MakeSdlPlatform(vv::PlatformOptions{}, folder);
        for (bool running = true; running;) {
            vv::WindowEvent event;
            while (platform.display->PollEvent(event))
                if (event.kind == vv::WindowEvent::Kind::CloseQuery) running = false;
            SDL_FillRect(platform.display->Back(), nullptr, 0);
            platform.display->Flip();
            platform.display->WaitEvent(16);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
