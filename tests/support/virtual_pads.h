#pragma once
// SDL's virtual game pads, plugged in and out by a test. SDL's
// game-controller service runs as long as this object, so the pads outlive
// the games that read them; the destructor unplugs every pad still in.

#include <SDL.h>

#include <vector>

namespace vv::test {

class VirtualPads {
  public:
    VirtualPads();
    ~VirtualPads();
    VirtualPads(const VirtualPads&) = delete;
    VirtualPads& operator=(const VirtualPads&) = delete;

    // A pad SDL knows through a mapping: left stick on axes 0 and 1, D-pad on
    // the hat, south, east, west, north, Back and Start on buttons 0 to 5.
    // Returns the pad's number for the calls below.
    int PlugController();
    // A device SDL does not know: two axes, one hat, four buttons, read raw.
    int PlugJoystick();
    void Unplug(int pad);

    void Axis(int pad, int axis, int value);
    void Hat(int pad, Uint8 value);
    void Button(int pad, int button, bool down);
    // Every axis centred, the hat too, every button up.
    void Release(int pad);

    // Controller buttons of PlugController.
    static constexpr int kSouth = 0, kEast = 1, kWest = 2, kNorth = 3, kBack = 4, kStart = 5;

  private:
    int Plug(Uint16 vendor, const char* name, bool mapped);

    struct Pad {
        SDL_Joystick* joystick = nullptr; // null once unplugged
        int axes = 0, buttons = 0;
    };
    std::vector<Pad> pads_;
};

} // namespace vv::test
