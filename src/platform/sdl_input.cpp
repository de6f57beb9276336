/*
 * Folds held keys and a game pad into a set of input states. KeyEvent records each virtual key as
 * held or not; Update then builds the state bits from the three keys bound to each state, plus the
 * pad, and State and PadButtons read that snapshot until the next Update.
 */
#include "platform/sdl_input.h"

#include "platform/sdl_pad.h"

#include <algorithm>
#include <cstdlib>

namespace vv {

int JoystickAxisValue(int raw) {
    // Example: raw -24576 scales to -750; the dead zone is 500, so (750-500)*1000/500 gives -500.
    // Raw 16384 scales to 500 and reads 0; raw -32768 is clamped so it reaches -1000 like 32767
    // reaches 1000.
    const int scaled = std::clamp(raw, -32767, 32767) * kJoystickRange / 32767;
    const int dead = kJoystickRange * kJoystickDeadZonePercent / 100;
    const int magnitude = std::abs(scaled);
    if (magnitude <= dead) return 0;
    const int stretched = (magnitude - dead) * kJoystickRange / (kJoystickRange - dead);
    return scaled < 0 ? -stretched : stretched;
}

SdlInput::SdlInput(bool usePads) {
    // The direction keys: the letters, the arrows and the numeric keypad.
    const int directions[4][3] = {{'W', vk::Up, vk::Numpad8},
                                  {'S', vk::Down, vk::Numpad2},
                                  {'A', vk::Left, vk::Numpad4},
                                  {'D', vk::Right, vk::Numpad6}};
    // Default bindings for the first four states; every other slot starts at 0, unbound.
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 3; ++k)
            keys_[s][k] = directions[s][k];
    if (usePads) {
        pad_ = std::make_unique<SdlPad>();
        // No pad service means no pad states, nothing worse.
        if (!pad_->Ok()) pad_.reset();
    }
}

SdlInput::~SdlInput() = default;

void SdlInput::Update(bool foreground) {
    // Built afresh each call, so a state holds only while its key is still down.
    std::bitset<kInputStateCount> states;
    padButtons_ = 0;
    if (foreground) {
        for (int s = 0; s < kInputStateCount; ++s)
            for (int key : keys_[s])
                if (key > 0 && key < int(held_.size()) && held_[key]) states.set(s);
        // The pad adds its states on top of the keys' and returns its button mask.
        if (pad_) padButtons_ = pad_->Read(states);
    }
    states_ = states;
}

bool SdlInput::State(int state) const {
    return state >= 0 && state < kInputStateCount && states_[state];
}

void SdlInput::SetKey(int state, int slot, int virtualKey) {
    // A state or slot out of range is ignored, as Key then answers 0.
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
    // States keep their values until the next Update.
    held_.reset();
}

} // namespace vv
