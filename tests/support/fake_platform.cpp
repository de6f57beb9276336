/*
 * Implements the fake display, input, music and shell, and wires them into one Platform.
 */
#include "support/fake_platform.h"

#include <SDL.h>
#include <filesystem>
#include <stdexcept>

namespace vv::test {

FakeDisplay::FakeDisplay() {
    back_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!back_) throw std::runtime_error(SDL_GetError());
}

FakeDisplay::~FakeDisplay() {
    SDL_FreeSurface(back_);
}

void FakeDisplay::SetFullScreen(bool full) {
    modeSwitches.push_back(full);
    // The request is recorded before the failure, and a failed switch leaves `fullScreen`
    // unchanged.
    if (full && failFullScreen) throw DisplayError("Display mode cannot be changed (1024x768 24bit)");
    fullScreen = full;
}

bool FakeDisplay::PollEvent(WindowEvent& event) {
    if (queue.empty()) return false;
    event = queue.front();
    queue.pop_front();
    return true;
}

FakeInput::FakeInput() {
    // The design-time keys of the direction states; start-up sets the first slots.
    const int defaults[4][3] = {
        {0x26, 0x26, 0x68}, {0x28, 0x28, 0x62}, {0x25, 0x25, 0x64}, {0x27, 0x27, 0x66}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 3; ++k)
            keys_[s][k] = defaults[s][k];
}

// Every state is cleared, then set only while in front if any of its slots holds a key currently
// down; a zero slot means empty.
void FakeInput::Update(bool foreground) {
    ++updates;
    padRead_ = foreground ? pad : 0;
    for (int s = 0; s < kInputStateCount; ++s) {
        states_[s] = false;
        if (!foreground) continue;
        for (int k : keys_[s])
            if (k != 0 && held_.count(k)) states_[s] = true;
    }
}

void FakeInput::KeyEvent(int virtualKey, bool down) {
    if (down)
        held_.insert(virtualKey);
    else
        held_.erase(virtualKey);
}

uint32_t FakeMusic::SongLoadFromFile(const std::string& path) {
    loads.push_back(path);
    std::error_code ec;
    // Zero means the load failed; handles start at 1 and advance only on success.
    if (!std::filesystem::is_regular_file(path, ec)) return 0;
    return next_++;
}

void RecordingShell::PostKeyUp(int virtualKey) {
    if (!post_) return;
    WindowEvent e;
    e.kind = WindowEvent::Kind::KeyUp;
    e.key = virtualKey;
    post_(e);
}

FakePlatform MakeFakePlatform() {
    FakePlatform f;
    auto clock = std::make_unique<VirtualClock>();
    auto display = std::make_unique<FakeDisplay>();
    auto input = std::make_unique<FakeInput>();
    auto music = std::make_unique<FakeMusic>();
    // The raw handles are taken before the owners move into `platform`, which then keeps them
    // alive. The shell posts into this display's queue, so a PostKeyUp comes back out of
    // PollEvent.
    FakeDisplay* d = display.get();
    auto shell = std::make_unique<RecordingShell>([d](const WindowEvent& e) { d->Push(e); });
    f.clock = clock.get();
    f.display = display.get();
    f.input = input.get();
    f.music = music.get();
    f.shell = shell.get();
    f.platform.clock = std::move(clock);
    f.platform.display = std::move(display);
    f.platform.input = std::move(input);
    f.platform.sound = std::make_unique<SilentSound>();
    f.platform.music = std::move(music);
    f.platform.shell = std::move(shell);
    return f;
}

} // namespace vv::test
