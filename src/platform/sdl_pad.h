#pragma once
// The game pad or joystick the game reads: always the one plugged in last, so
// a player who plugs in a pad mid-game takes over at once. SDL's
// game-controller mapping names the sticks and buttons of the pads it knows;
// any other device is read raw: axes 0 and 1, hat 0 and buttons by number.

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace vv {

class SdlPad {
  public:
    // Starts SDL's game-controller service; Ok() tells whether it could.
    SdlPad();
    ~SdlPad();
    SdlPad(const SdlPad&) = delete;
    SdlPad& operator=(const SdlPad&) = delete;

    bool Ok() const { return ok_; }
    // Follows pads plugged in and out since the last call, then adds the
    // pad's directions and buttons to `states` and returns its PadButton bits.
    uint32_t Read(std::bitset<kInputStateCount>& states);

  private:
    void Follow();
    // True when the device opened and is now the one read.
    bool Open(int deviceIndex, SDL_JoystickID id);
    void Close();
    uint32_t ReadController(std::bitset<kInputStateCount>& states) const;
    uint32_t ReadRaw(std::bitset<kInputStateCount>& states) const;

    bool ok_ = false;
    SDL_GameController* controller_ = nullptr;
    SDL_Joystick* joystick_ = nullptr; // the controller's own joystick when there is a controller
    SDL_JoystickID inUse_ = -1;
    // Devices that would not open are not tried again every frame.
    static constexpr uint32_t kRetryReads = 60; // about a second of frames
    std::vector<SDL_JoystickID> unopenable_;
    uint32_t reads_ = 0;
};

} // namespace vv
