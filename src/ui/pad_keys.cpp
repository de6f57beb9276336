#include "ui/pad_keys.h"

#include "platform/keys.h"
#include "platform/platform.h"

namespace vv {

namespace {

// One arrow at a time: a diagonal would step both ways at once, so the
// vertical wins, and opposite directions together stand for none.
int ArrowOf(uint32_t held) {
    const bool up = held & kPadUp, down = held & kPadDown;
    const bool left = held & kPadLeft, right = held & kPadRight;
    if (up != down) return up ? vk::Up : vk::Down;
    if (left != right) return left ? vk::Left : vk::Right;
    return 0;
}

} // namespace

std::vector<int> PadKeys::Frame(uint32_t held, bool inGame) {
    std::vector<int> keys;

    const int arrow = ArrowOf(held);
    if (arrow != direction_) {
        direction_ = arrow;
        heldFrames_ = 0;
        steering_ = inGame;
        if (arrow != 0 && !inGame) keys.push_back(arrow);
    } else if (arrow != 0) {
        ++heldFrames_;
        if (inGame) {
            steering_ = true;
        } else if (!steering_ && heldFrames_ >= kPadRepeatDelayFrames &&
                   (heldFrames_ - kPadRepeatDelayFrames) % kPadRepeatFrames == 0) {
            keys.push_back(arrow);
        }
    }

    // Buttons act as they go down; one held on from a screen before does nothing more.
    const uint32_t pressed = held & ~before_;
    before_ = held;
    if ((pressed & kPadSouth) || ((pressed & kPadStart) && !inGame)) keys.push_back(vk::Return);
    if ((pressed & kPadStart) && inGame) keys.push_back(vk::Pause);
    if (pressed & (kPadEast | kPadBack)) keys.push_back(vk::Escape);
    return keys;
}

} // namespace vv
