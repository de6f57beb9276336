#pragma once
// Keyboard and game pad folded into the game's 36 input states.

#include <array>
#include <bitset>
#include <memory>

#include "platform/platform.h"

namespace vv {

inline constexpr int kJoystickRange = 1000;
inline constexpr int kJoystickDeadZonePercent = 50;

// A raw axis position (-32768..32767) on the game's scale of -1000..1000:
// inside the dead zone (half the travel each way) it reads 0, and the travel
// beyond it is stretched to the full range.
int JoystickAxisValue(int raw);

class SdlPad;

class SdlInput final : public Input {
  public:
    // `usePads` false keeps SDL's game pads and joysticks out of it.
    explicit SdlInput(bool usePads);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Update(bool foreground) override;
    bool State(int state) const override;
    uint32_t PadButtons() const override { return padButtons_; }
    void SetKey(int state, int slot, int virtualKey) override;
    int Key(int state, int slot) const override;
    void KeyEvent(int virtualKey, bool down) override;
    void ReleaseAllKeys() override;

  private:
    std::array<std::array<int, 3>, kInputStateCount> keys_{};
    std::bitset<256> held_;
    std::bitset<kInputStateCount> states_;
    uint32_t padButtons_ = 0;
    std::unique_ptr<SdlPad> pad_;
};

} // namespace vv
