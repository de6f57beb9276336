/*
 * Checks how SdlInput turns held keys and joystick axes into the game's input states. Keys are
 * reported with KeyEvent, and states are taken only at Update, which reports nothing while the
 * game is in the background. The tests cover the default three-slot key table, rebinding a slot
 * with SetKey, and asks for states or slots outside the table.
 */
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/sdl_input.h"

namespace vv {
namespace {

// The table pins the mapping: raw values up to 16384 either way give 0, and full travel gives
// ±1000. Just past the dead zone the value starts small, for example 16712 gives 20.
TEST(JoystickAxis, DeadZoneIsHalfTheTravelAndTheRestIsStretched) {
    struct Case {
        int raw, value;
    } cases[] = {
        {0, 0},          {-13107, 0},    // 40 % left: inside the dead zone
        {-16384, 0},     {16383, 0},     // the edge of the dead zone
        {-32768, -1000}, {32767, 1000},  // full travel
        {24575, 498},    {-24576, -500}, // three quarters: half the game's range
        {16712, 20},                     // just outside: small, not a jump
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoystickAxisValue(c.raw), c.value) << c.raw;
}

struct InputTest : ::testing::Test {
    SdlInput input{false};
    // True only when all four direction states match at once.
    bool Directions(bool up, bool down, bool left, bool right) const {
        return input.State(kUp) == up && input.State(kDown) == down && input.State(kLeft) == left &&
               input.State(kRight) == right;
    }
};

TEST_F(InputTest, DirectionTableHasLettersArrowsAndKeypad) {
    // Row s lists the three key slots of state s: a letter, an arrow and a keypad key.
    const int expected[4][3] = {{'W', vk::Up, vk::Numpad8},
                                {'S', vk::Down, vk::Numpad2},
                                {'A', vk::Left, vk::Numpad4},
                                {'D', vk::Right, vk::Numpad6}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(input.Key(s, k), expected[s][k]) << s << " " << k;
}

// Held keys set their states only after Update(true); Update(false) clears them all while the keys
// are still held. Opposite directions do not cancel each other.
TEST_F(InputTest, HeldKeysMakeStatesOnlyInFront) {
    struct Case {
        std::vector<int> held;
        bool up, down, left, right;
    } cases[] = {
        {{}, false, false, false, false},
        {{'W'}, true, false, false, false},
        {{vk::Down}, false, true, false, false},
        {{vk::Numpad4}, false, false, true, false},
        {{'A', vk::Right}, false, false, true, true}, // opposite directions both report
        {{'W', 'S', 'A', 'D'}, true, true, true, true},
        {{'Q', vk::Space}, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts with no keys held, so keys from the previous case cannot leak into it.
        input.ReleaseAllKeys();
        for (int key : c.held)
            input.KeyEvent(key, true);
        input.Update(true);
        EXPECT_TRUE(Directions(c.up, c.down, c.left, c.right)) << c.held.size();
        input.Update(false);
        EXPECT_TRUE(Directions(false, false, false, false)) << "in the background";
    }
}

// A key pressed and released before Update leaves its state clear.
TEST_F(InputTest, ReleasedAndReassignedKeys) {
    input.KeyEvent('W', true);
    input.KeyEvent('W', false);
    input.Update(true);
    EXPECT_FALSE(input.State(kUp));

    input.SetKey(kUp, 0, 'I'); // the first slot is the player's to change
    input.KeyEvent('W', true);
    input.KeyEvent('I', true);
    input.Update(true);
    EXPECT_TRUE(input.State(kUp));
    input.KeyEvent('I', false);
    input.Update(true);
    EXPECT_FALSE(input.State(kUp)); // W no longer moves up

    input.SetKey(kButton1, 2, vk::Space);
    input.KeyEvent(vk::Space, true);
    input.Update(true);
    EXPECT_TRUE(input.State(kButton1));
    EXPECT_EQ(input.Key(kButton1, 2), vk::Space);

    // Out of range asks are harmless.
    input.SetKey(kInputStateCount, 0, 'X');
    input.SetKey(0, 3, 'X');
    input.KeyEvent(-1, true);
    input.KeyEvent(100000, true);
    EXPECT_EQ(input.Key(-1, 0), 0);
    EXPECT_EQ(input.Key(0, 3), 0);
    EXPECT_FALSE(input.State(kInputStateCount));
    EXPECT_FALSE(input.State(-1));
}

} // namespace
} // namespace vv
