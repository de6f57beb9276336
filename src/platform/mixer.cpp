/*
 * Opens SDL_mixer's audio device once for all MixerLease objects, counting leases in a
 * process-wide Device, and closes it when the last lease ends. Registered MusicSource objects are
 * mixed by MusicHook on the device thread under musicLock. The same lock guards adding and
 * removing sources.
 */
#include "platform/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vv {
namespace {

// The device is a process-wide resource of SDL_mixer, so its bookkeeping is
// process-wide too; nothing of a game instance lives here.
struct Device {
    std::mutex openLock; // opening and closing; never taken on the device thread
    int leases = 0;
    MixerFormat format;
    std::mutex musicLock;
    // Not owned; a source must be removed before it is destroyed.
    std::vector<MusicSource*> sources;
};

Device& TheDevice() {
    static Device device;
    return device;
}

void MusicHook(void*, Uint8* stream, int bytes) {
    Device& d = TheDevice();
    const int channels = std::max(d.format.channels, 1);
    // Example: 4096 bytes of 16-bit stereo are 4096 / 2 / 2 = 1024 frames. The buffer is then
    // zeroed so that sources add onto silence.
    const int frames = bytes / int(sizeof(int16_t)) / channels;
    std::memset(stream, 0, size_t(bytes));
    std::lock_guard lock(d.musicLock);
    for (MusicSource* source : d.sources)
        source->MixInto(reinterpret_cast<int16_t*>(stream), frames, channels);
}

} // namespace

MixerLease::MixerLease() {
    Device& d = TheDevice();
    std::lock_guard lock(d.openLock);
    if (d.leases++ == 0) {
        // The format is reset first, so any failure leaves ok false. The lease is still counted,
        // which keeps the destructor's decrement balanced.
        d.format = MixerFormat{};
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
        } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            std::fprintf(stderr, "No sound: %s\n", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            int rate = 0, channels = 0;
            Uint16 format = 0;
            // The device may run at a different rate or channel count than the one asked for.
            Mix_QuerySpec(&rate, &format, &channels);
            Mix_AllocateChannels(32);
            d.format = MixerFormat{true, rate, channels};
            // The hook is installed only after format is set, since it reads the channel count.
            Mix_HookMusic(&MusicHook, nullptr);
        }
    }
    format_ = d.format;
}

MixerLease::~MixerLease() {
    Device& d = TheDevice();
    std::lock_guard lock(d.openLock);
    // A device that never opened has nothing to close.
    if (--d.leases == 0 && d.format.ok) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.format = MixerFormat{};
    }
}

void MixerLease::AddSource(MusicSource* source) {
    Device& d = TheDevice();
    std::lock_guard lock(d.musicLock);
    d.sources.push_back(source);
}

void MixerLease::RemoveSource(MusicSource* source) {
    Device& d = TheDevice();
    std::lock_guard lock(d.musicLock);
    std::erase(d.sources, source);
}

std::mutex& MixerLease::MusicLock() {
    return TheDevice().musicLock;
}

} // namespace vv
