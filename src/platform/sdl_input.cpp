#include "platform/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace vv {

int JoystickAxisValue(int raw) {
    const int scaled = std::clamp(raw, -32767, 32767) * kJoystickRange / 32767;
    const int dead = kJoystickRange * kJoystickDeadZonePercent / 100;
    const int magnitude = std::abs(scaled);
    if (magnitude <= dead) return 0;
    const int stretched = (magnitude - dead) * kJoystickRange / (kJoystickRange - dead);
    return scaled < 0 ? -stretched : stretched;
}

SdlInput::SdlInput(bool useJoystick) : useJoystick_(useJoystick) {
    // The direction keys: the letters, the arrows and the numeric keypad.
    const int directions[4][3] = {{'W', vk::Up, vk::Numpad8},
                                  {'S', vk::Down, vk::Numpad2},
                                  {'A', vk::Left, vk::Numpad4},
                                  {'D', vk::Right, vk::Numpad6}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 3; ++k)
            keys_[s][k] = directions[s][k];
    // No joystick subsystem means no joystick states, nothing worse.
    if (useJoystick_ && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) useJoystick_ = false;
}

SdlInput::~SdlInput() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (useJoystick_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlInput::Update(bool foreground) {
    std::bitset<kInputStateCount> states;
    if (foreground) {
        for (int s = 0; s < kInputStateCount; ++s)
            for (int key : keys_[s])
                if (key > 0 && key < int(held_.size()) && held_[key]) states.set(s);
        if (useJoystick_) ReadJoystick(states);
    }
    states_ = states;
}

void SdlInput::ReadJoystick(std::bitset<kInputStateCount>& states) {
    if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }
    if (!joystick_) {
        if (SDL_NumJoysticks() <= 0) return;
        joystick_ = SDL_JoystickOpen(0);
        if (!joystick_) return;
    }
    SDL_JoystickUpdate();
    const int axes = SDL_JoystickNumAxes(joystick_);
    const int x = axes > 0 ? JoystickAxisValue(SDL_JoystickGetAxis(joystick_, 0)) : 0;
    const int y = axes > 1 ? JoystickAxisValue(SDL_JoystickGetAxis(joystick_, 1)) : 0;
    if (x < 0) states.set(kLeft);
    if (x > 0) states.set(kRight);
    if (y < 0) states.set(kUp);
    if (y > 0) states.set(kDown);
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kInputStateCount - kButton1);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(joystick_, b)) states.set(kButton1 + b);
}

bool SdlInput::State(int state) const {
    return state >= 0 && state < kInputStateCount && states_[state];
}

void SdlInput::SetKey(int state, int slot, int virtualKey) {
    if (state < 0 || state >= kInputStateCount || slot < 0 || slot > 2) return;
    keys_[state][slot] = virtualKey;
}

int SdlInput::Key(int state, int slot) const {
    if (state < 0 || state >= kInputStateCount || slot < 0 || slot > 2) return 0;
    return keys_[state][slot];
}

void SdlInput::KeyEvent(int virtualKey, bool down) {
    if (virtualKey > 0 && virtualKey < int(held_.size())) held_[virtualKey] = down;
}

void SdlInput::ReleaseAllKeys() {
    held_.reset();
}

} // namespace vv
