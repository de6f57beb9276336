#pragma once
// Keyboard and joystick 0 folded into the game's 36 input states.

#include <SDL_joystick.h>

#include <array>
#include <bitset>

#include "platform/platform.h"

namespace vv {

inline constexpr int kJoystickRange = 1000;
inline constexpr int kJoystickDeadZonePercent = 50;

// A raw axis position (-32768..32767) on the game's scale of -1000..1000:
// inside the dead zone (half the travel each way) it reads 0, and the travel
// beyond it is stretched to the full range.
int JoystickAxisValue(int raw);

class SdlInput final : public Input {
  public:
    // `useJoystick` false keeps SDL's joystick out of it (tests, headless runs).
    explicit SdlInput(bool useJoystick);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Update(bool foreground) override;
    bool State(int state) const override;
    void SetKey(int state, int slot, int virtualKey) override;
    int Key(int state, int slot) const override;
    void KeyEvent(int virtualKey, bool down) override;
    void ReleaseAllKeys() override;

  private:
    void ReadJoystick(std::bitset<kInputStateCount>& states);

    std::array<std::array<int, 3>, kInputStateCount> keys_{};
    std::bitset<256> held_;
    std::bitset<kInputStateCount> states_;
    bool useJoystick_;
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace vv
