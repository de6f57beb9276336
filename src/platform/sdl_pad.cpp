#include "platform/sdl_pad.h"

#include <algorithm>

#include "platform/sdl_input.h"

namespace vv {

namespace {

uint32_t Directions(bool up, bool down, bool left, bool right) {
    return (up ? kPadUp : 0u) | (down ? kPadDown : 0u) | (left ? kPadLeft : 0u) | (right ? kPadRight : 0u);
}

void SetDirectionStates(uint32_t pad, std::bitset<kInputStateCount>& states) {
    if (pad & kPadUp) states.set(kUp);
    if (pad & kPadDown) states.set(kDown);
    if (pad & kPadLeft) states.set(kLeft);
    if (pad & kPadRight) states.set(kRight);
}

} // namespace

SdlPad::SdlPad() {
    ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ok_) return;
    // The pad is read once a frame; its events would only pile up unread in
    // SDL's queue. Devices are still found as they come and go.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
}

SdlPad::~SdlPad() {
    Close();
    if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlPad::Close() {
    if (controller_)
        SDL_GameControllerClose(controller_);
    else if (joystick_)
        SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
    inUse_ = -1;
}

bool SdlPad::Open(int deviceIndex, SDL_JoystickID id) {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    if (SDL_IsGameController(deviceIndex)) {
        controller = SDL_GameControllerOpen(deviceIndex);
        if (controller) joystick = SDL_GameControllerGetJoystick(controller);
    } else {
        joystick = SDL_JoystickOpen(deviceIndex);
    }
    if (!joystick) {
        if (controller) SDL_GameControllerClose(controller);
        return false;
    }
    // The pad in use is let go only once the new one is open.
    Close();
    controller_ = controller;
    joystick_ = joystick;
    inUse_ = id;
    return true;
}

void SdlPad::Follow() {
    // Finds the devices plugged in and out, and reads the open one.
    SDL_JoystickUpdate();
    if (joystick_ && !SDL_JoystickGetAttached(joystick_)) Close();
    // A device just plugged in may not be ours to open until the system has
    // set it up: one that would not open is tried again a while later.
    if (++reads_ % kRetryReads == 0) unopenable_.clear();
    // Instance ids only grow: the highest is the pad plugged in last.
    int newestIndex = -1;
    SDL_JoystickID newest = -1;
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id > newest && std::find(unopenable_.begin(), unopenable_.end(), id) == unopenable_.end()) {
            newest = id;
            newestIndex = i;
        }
    }
    if (newestIndex < 0 || newest == inUse_) return;
    if (!Open(newestIndex, newest)) unopenable_.push_back(newest);
}

uint32_t SdlPad::Read(std::bitset<kInputStateCount>& states) {
    if (!ok_) return 0;
    Follow();
    if (!joystick_) return 0;
    const uint32_t pad = controller_ ? ReadController(states) : ReadRaw(states);
    SetDirectionStates(pad, states);
    return pad;
}

uint32_t SdlPad::ReadController(std::bitset<kInputStateCount>& states) const {
    SDL_GameController* c = controller_;
    auto held = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    const int x = JoystickAxisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    const int y = JoystickAxisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    uint32_t pad = Directions(
        y < 0 || held(SDL_CONTROLLER_BUTTON_DPAD_UP), y > 0 || held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
        x < 0 || held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), x > 0 || held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    const struct {
        SDL_GameControllerButton button;
        PadButton bit;
    } named[] = {{SDL_CONTROLLER_BUTTON_A, kPadSouth},     {SDL_CONTROLLER_BUTTON_B, kPadEast},
                 {SDL_CONTROLLER_BUTTON_X, kPadWest},      {SDL_CONTROLLER_BUTTON_Y, kPadNorth},
                 {SDL_CONTROLLER_BUTTON_START, kPadStart}, {SDL_CONTROLLER_BUTTON_BACK, kPadBack}};
    for (const auto& n : named)
        if (held(n.button)) pad |= n.bit;
    // The buttons' own states follow SDL's button order.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && kButton1 + b < kInputStateCount; ++b)
        if (held(SDL_GameControllerButton(b))) states.set(kButton1 + b);
    return pad;
}

uint32_t SdlPad::ReadRaw(std::bitset<kInputStateCount>& states) const {
    SDL_Joystick* j = joystick_;
    const int axes = SDL_JoystickNumAxes(j);
    const int x = axes > 0 ? JoystickAxisValue(SDL_JoystickGetAxis(j, 0)) : 0;
    const int y = axes > 1 ? JoystickAxisValue(SDL_JoystickGetAxis(j, 1)) : 0;
    const Uint8 hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : SDL_HAT_CENTERED;
    uint32_t pad = Directions(y < 0 || (hat & SDL_HAT_UP), y > 0 || (hat & SDL_HAT_DOWN),
                              x < 0 || (hat & SDL_HAT_LEFT), x > 0 || (hat & SDL_HAT_RIGHT));
    const int buttons = std::min(SDL_JoystickNumButtons(j), kInputStateCount - kButton1);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(j, b)) states.set(kButton1 + b);
    // Nothing tells where an unknown device's buttons sit; the first two are
    // the fire buttons on most, and serve as yes and back.
    if (buttons > 0 && SDL_JoystickGetButton(j, 0)) pad |= kPadSouth;
    if (buttons > 1 && SDL_JoystickGetButton(j, 1)) pad |= kPadEast;
    return pad;
}

} // namespace vv
