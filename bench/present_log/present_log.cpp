// Loaded into a program with LD_PRELOAD, writes the time of every frame it
// presents (SDL_UpdateWindowSurface or SDL_RenderPresent), in ns of the
// monotonic clock, one a line, to the file named by VV_PRESENT_LOG. Each line
// is written at once, so a program that is killed keeps its record. Used by
// bench/frame_pacing.sh for the game and the floor alike.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int LogFd() {
    static const int fd = [] {
        const char* path = std::getenv("VV_PRESENT_LOG");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    return fd;
}

void Stamp() {
    const int fd = LogFd();
    if (fd < 0) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    [[maybe_unused]] const ssize_t w = write(fd, line, size_t(n));
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static const auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int r = next(window);
    Stamp();
    return r;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    next(renderer);
    Stamp();
}
}
