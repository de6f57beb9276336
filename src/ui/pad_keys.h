#pragma once
// The game pad in the menus and questions. Its buttons stand for the keys a
// player would press there, and are handed to the key handler as releases of
// those keys, so every screen keeps its rules in one place: south is Enter,
// east and Back are Escape, Start is Enter in the menus and the pause key in
// a game, and the D-pad or the stick moves the highlight as the arrow keys do.

#include <cstdint>
#include <vector>

namespace vv {

// A direction held on the pad steps once at once, then, after a pause long
// enough for a single step, repeats slowly enough to stop on the item wanted.
inline constexpr int kPadRepeatDelayFrames = 25; // 400 ms
inline constexpr int kPadRepeatFrames = 8;       // 128 ms a step

class PadKeys {
  public:
    // Called once a frame with the pad's buttons held (PadButton bits).
    // `inGame`: the sea is being played, where the directions steer the fish
    // and stand for no key. Returns the keys to release, in order.
    std::vector<int> Frame(uint32_t held, bool inGame);

  private:
    uint32_t before_ = 0;
    int direction_ = 0;  // the arrow key the pad holds, 0 for none
    int heldFrames_ = 0; // frames since it was pressed
    // Held since it steered the fish: it stands for no key until let go, so
    // a stick still pushed when the game ends does not run through the menu.
    bool steering_ = false;
};

} // namespace vv
