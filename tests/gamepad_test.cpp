// Game pads: what the stick, the D-pad and the buttons do in the menus and
// the sea, read from SDL's virtual pads, and pads plugged in and out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl_input.h"
#include "ui/scenes.h"
#include "support/harness.h"
#include "support/virtual_pads.h"
#include "ui/pad_keys.h"
#include "world/player.h"

namespace vv {
namespace {

using test::Harness;
using test::VirtualPads;

// ---------------------------------------------------------------- pad to keys

// The keys of `frames` frames with the same buttons held.
std::vector<int> Hold(PadKeys& pad, uint32_t held, int frames, bool inGame = false) {
    std::vector<int> keys;
    for (int i = 0; i < frames; ++i)
        for (int k : pad.Frame(held, inGame))
            keys.push_back(k);
    return keys;
}

TEST(PadKeys, ButtonsStandForTheirKeysOnceAsTheyGoDown) {
    struct Case {
        uint32_t held;
        bool inGame;
        std::vector<int> keys;
    } cases[] = {
        {kPadSouth, false, {vk::Return}},
        {kPadSouth, true, {vk::Return}},
        {kPadStart, false, {vk::Return}},
        {kPadStart, true, {vk::Pause}},
        {kPadEast, false, {vk::Escape}},
        {kPadEast, true, {vk::Escape}},
        {kPadBack, false, {vk::Escape}},
        {kPadEast | kPadBack, false, {vk::Escape}},
        {kPadSouth | kPadStart, false, {vk::Return}},
        {kPadWest | kPadNorth, false, {}},
    };
    for (const Case& c : cases) {
        PadKeys pad;
        EXPECT_EQ(Hold(pad, c.held, 100, c.inGame), c.keys) << c.held << " " << c.inGame;
        EXPECT_TRUE(Hold(pad, 0, 3, c.inGame).empty()) << "letting go stands for nothing";
        EXPECT_EQ(Hold(pad, c.held, 1, c.inGame), c.keys) << "pressed again";
    }
}

TEST(PadKeys, AHeldDirectionStepsOnceThenRepeatsSlowly) {
    PadKeys pad;
    // Stepped at once, then after the delay once every repeat period.
    const int frames = kPadRepeatDelayFrames + 2 * kPadRepeatFrames + 1;
    EXPECT_EQ(Hold(pad, kPadDown, frames), std::vector<int>(4, vk::Down));
    EXPECT_EQ(Hold(pad, kPadUp, 1), std::vector<int>{vk::Up}) << "a new direction steps at once";
    EXPECT_TRUE(Hold(pad, kPadUp, kPadRepeatDelayFrames - 1).empty());

    struct Case {
        uint32_t held;
        int key;
    } cases[] = {
        {kPadLeft, vk::Left},
        {kPadRight, vk::Right},
        {kPadUp | kPadRight, vk::Up}, // a diagonal moves one way only
        {kPadDown | kPadLeft, vk::Down},
        {kPadLeft | kPadRight | kPadUp, vk::Up},
        {kPadLeft | kPadRight, 0},
        {kPadUp | kPadDown, 0},
    };
    for (const Case& c : cases) {
        PadKeys p;
        EXPECT_EQ(Hold(p, c.held, 1), c.key ? std::vector<int>{c.key} : std::vector<int>{}) << c.held;
    }
}

TEST(PadKeys, DirectionsSteerInTheGameAndStayQuietAfterIt) {
    PadKeys pad;
    EXPECT_TRUE(Hold(pad, kPadRight, 100, true).empty());
    // Still held when the game gives way to a screen: nothing until let go.
    EXPECT_TRUE(Hold(pad, kPadRight, 100, false).empty());
    Hold(pad, 0, 1);
    EXPECT_EQ(Hold(pad, kPadRight, 1), std::vector<int>{vk::Right});
    // A button held from the game on acts no more either.
    PadKeys held;
    EXPECT_EQ(Hold(held, kPadSouth, 5, true), std::vector<int>{vk::Return});
    EXPECT_TRUE(Hold(held, kPadSouth, 50, false).empty());
}

// ---------------------------------------------------------------- reading the pad

struct PadReading : ::testing::Test {
    VirtualPads pads;
    SdlInput input{true};

    // The four direction states after one read, as "UDLR" letters.
    std::string Directions() {
        input.Update(true);
        std::string s;
        if (input.State(kUp)) s += 'U';
        if (input.State(kDown)) s += 'D';
        if (input.State(kLeft)) s += 'L';
        if (input.State(kRight)) s += 'R';
        return s;
    }
    // The same from the pad buttons' directions.
    std::string PadDirections() const {
        const uint32_t b = input.PadButtons();
        std::string s;
        if (b & kPadUp) s += 'U';
        if (b & kPadDown) s += 'D';
        if (b & kPadLeft) s += 'L';
        if (b & kPadRight) s += 'R';
        return s;
    }

    // The stick's dead zone and full travel, and the hat, on either kind of pad.
    void ExpectStickAndHatSteer(int pad) {
        struct Axis {
            int axis, value;
            std::string dirs;
        } axes[] = {
            {0, 0, ""},       {0, -13107, ""},  {0, 13107, ""},  // 40 %: inside the dead zone
            {0, -16384, ""},  {0, -32768, "L"}, {0, 32767, "R"}, // its edge, then full travel
            {0, -17000, "L"}, {1, -32768, "U"}, {1, 32767, "D"}, // just past the edge
            {1, 16000, ""},
        };
        for (const Axis& a : axes) {
            pads.Release(pad);
            pads.Axis(pad, a.axis, a.value);
            EXPECT_EQ(Directions(), a.dirs) << "axis " << a.axis << " at " << a.value;
            EXPECT_EQ(PadDirections(), a.dirs) << "axis " << a.axis << " at " << a.value;
        }
        struct Hat {
            Uint8 hat;
            std::string dirs;
        } hats[] = {{SDL_HAT_UP, "U"},     {SDL_HAT_DOWN, "D"},      {SDL_HAT_LEFT, "L"},
                    {SDL_HAT_RIGHT, "R"},  {SDL_HAT_LEFTDOWN, "DL"}, {SDL_HAT_RIGHTUP, "UR"},
                    {SDL_HAT_CENTERED, ""}};
        for (const Hat& h : hats) {
            pads.Release(pad);
            pads.Hat(pad, h.hat);
            EXPECT_EQ(Directions(), h.dirs) << "hat " << int(h.hat);
            EXPECT_EQ(PadDirections(), h.dirs) << "hat " << int(h.hat);
        }
        // The stick and the D-pad together add up.
        pads.Release(pad);
        pads.Axis(pad, 0, -32768);
        pads.Hat(pad, SDL_HAT_UP);
        EXPECT_EQ(Directions(), "UL");
        pads.Release(pad);
    }
};

TEST_F(PadReading, APadSdlKnowsSteersWithItsLeftStickAndDPad) {
    const int pad = pads.PlugController();
    ExpectStickAndHatSteer(pad);

    struct Button {
        int button;
        uint32_t bit;
        int state; // SDL's button order: A, B, X, Y, Back, Guide, Start
    } buttons[] = {
        {VirtualPads::kSouth, kPadSouth, kButton1 + 0}, {VirtualPads::kEast, kPadEast, kButton1 + 1},
        {VirtualPads::kWest, kPadWest, kButton1 + 2},   {VirtualPads::kNorth, kPadNorth, kButton1 + 3},
        {VirtualPads::kBack, kPadBack, kButton1 + 4},   {VirtualPads::kStart, kPadStart, kButton1 + 6},
    };
    for (const Button& b : buttons) {
        pads.Release(pad);
        pads.Button(pad, b.button, true);
        input.Update(true);
        EXPECT_EQ(input.PadButtons(), b.bit) << b.button;
        EXPECT_TRUE(input.State(b.state)) << b.button;
        input.Update(false);
        EXPECT_EQ(input.PadButtons(), 0u) << "in the background";
        EXPECT_FALSE(input.State(b.state)) << "in the background";
    }
}

TEST_F(PadReading, AnUnknownDeviceIsReadRawWithItsHatSteeringToo) {
    const int pad = pads.PlugJoystick();
    ExpectStickAndHatSteer(pad);
    for (int b = 0; b < 4; ++b) {
        pads.Release(pad);
        pads.Button(pad, b, true);
        input.Update(true);
        EXPECT_TRUE(input.State(kButton1 + b)) << b;
        const uint32_t expected = b == 0 ? kPadSouth : b == 1 ? kPadEast : 0u;
        EXPECT_EQ(input.PadButtons(), expected) << b;
    }
}

TEST_F(PadReading, ThePadPluggedInLastIsTheOneRead) {
    EXPECT_EQ(Directions(), "") << "no pad";
    const int first = pads.PlugJoystick();
    pads.Hat(first, SDL_HAT_LEFT);
    EXPECT_EQ(Directions(), "L");

    const int second = pads.PlugController();
    pads.Axis(second, 1, 32767);
    EXPECT_EQ(Directions(), "D") << "the newer pad takes over";

    pads.Unplug(second);
    EXPECT_EQ(Directions(), "L") << "back to the one still in";
    pads.Unplug(first);
    EXPECT_EQ(Directions(), "");
    EXPECT_EQ(input.PadButtons(), 0u);

    // The keyboard goes on whatever the pads do.
    input.KeyEvent(vk::Up, true);
    EXPECT_EQ(Directions(), "U");
    const int third = pads.PlugController();
    pads.Hat(third, SDL_HAT_RIGHT);
    EXPECT_EQ(Directions(), "UR");
}

// ---------------------------------------------------------------- the game on a pad

Harness::Options WithPads() {
    Harness::Options o;
    o.pads = true;
    return o;
}

struct PadGame : ::testing::Test {
    VirtualPads pads; // outlives the game
    Harness h{WithPads()};
    int pad = pads.PlugController();

    // A button pressed and let go, with frames enough for its key to be handled.
    void Tap(int button) {
        pads.Button(pad, button, true);
        h.frames(2);
        pads.Button(pad, button, false);
        h.frames(1);
    }
    void TapHat(Uint8 direction) {
        pads.Hat(pad, direction);
        h.frames(2);
        pads.Hat(pad, SDL_HAT_CENTERED);
        h.frames(1);
    }
    double SpeedX() {
        TPlayer* fish = h->world.LocalFish();
        return fish ? fish->SpeedX : 0;
    }
};

TEST_F(PadGame, AMenuIsWalkedAndAGameStartedPausedAndLeftWithThePadOnly) {
    ASSERT_EQ(h->Scene, scene::Menu);
    ASSERT_EQ(h->menu.SelectedItem, 7);
    TapHat(SDL_HAT_DOWN);
    EXPECT_EQ(h->menu.SelectedItem, 1);
    // The stick walks too: down and back up again.
    pads.Axis(pad, 1, 32767);
    h.frames(2);
    pads.Axis(pad, 1, 0);
    h.frames(1);
    EXPECT_EQ(h->menu.SelectedItem, 2);
    TapHat(SDL_HAT_LEFT); // moves as Up does
    EXPECT_EQ(h->menu.SelectedItem, 1);

    Tap(VirtualPads::kSouth);
    ASSERT_EQ(h->Scene, scene::Game);
    h.advance(2100); // the level intro

    // The stick steers the fish, and posts no menu keys meanwhile.
    pads.Axis(pad, 0, 32767);
    h.frames(20);
    EXPECT_GT(SpeedX(), 5.0);
    pads.Axis(pad, 0, 0);
    EXPECT_EQ(h->menu.SelectedItem, 1);

    Tap(VirtualPads::kStart);
    EXPECT_TRUE(h->world.PauseFlag);
    EXPECT_TRUE(h->Timer2.Enabled());
    Tap(VirtualPads::kStart);
    EXPECT_FALSE(h->world.PauseFlag);
    EXPECT_FALSE(h->Timer2.Enabled());

    Tap(VirtualPads::kEast);
    ASSERT_EQ(h->Scene, scene::ExitGame);
    Tap(VirtualPads::kEast); // no: play on
    ASSERT_EQ(h->Scene, scene::Game);
    Tap(VirtualPads::kEast);
    ASSERT_EQ(h->Scene, scene::ExitGame);
    ASSERT_EQ(h->menu.SelectedItem, 1);
    Tap(VirtualPads::kSouth); // yes
    h.frames(1);
    EXPECT_EQ(h->Scene, scene::Menu);
}

TEST_F(PadGame, QuestionsAndTheNameEntryAreAnsweredByThePad) {
    // A result for the table, typed on the keyboard, entered with the pad.
    h->menu.SelectedItem = 1;
    h->StartGame();
    h.advance(2100);
    h->world.LocalFish()->Score = int32_t(HeldScore(5000));
    Tap(VirtualPads::kEast);
    Tap(VirtualPads::kSouth);
    h.frames(1);
    ASSERT_EQ(h->Scene, scene::EnterName);
    for (uint8_t c : std::string("Pad"))
        h.text(c);
    Tap(VirtualPads::kSouth);
    ASSERT_EQ(h->Scene, scene::Send);
    TapHat(SDL_HAT_DOWN); // no: keep it here, send nothing
    Tap(VirtualPads::kSouth);
    h.frames(1);
    EXPECT_EQ(h->Scene, scene::HiScores);
    bool entered = false;
    for (const auto& row : h->Settings.HighScores)
        entered |= row.Name.View() == "Pad" && (row.Score ^ 1u) == 5000;
    EXPECT_TRUE(entered);

    Tap(VirtualPads::kBack);
    ASSERT_EQ(h->Scene, scene::Menu);
    Tap(VirtualPads::kEast);
    ASSERT_EQ(h->Scene, scene::Exit);
    TapHat(SDL_HAT_RIGHT); // to "no"
    EXPECT_EQ(h->menu.SelectedItem, 2);
    Tap(VirtualPads::kSouth);
    EXPECT_EQ(h->Scene, scene::Menu);
    EXPECT_FALSE(h->Closed());
    Tap(VirtualPads::kEast);
    Tap(VirtualPads::kStart); // yes
    EXPECT_TRUE(h->Closed());
}

TEST_F(PadGame, APadUnpluggedMidGameAndAnotherPluggedInNeverStopTheGame) {
    h->menu.SelectedItem = 1;
    h->StartGame();
    h.advance(2100);
    pads.Axis(pad, 0, 32767);
    h.frames(30);
    const double fast = SpeedX();
    EXPECT_GT(fast, 7.0);

    pads.Unplug(pad);
    h.frames(1);
    EXPECT_FALSE(h->InputHeld(kRight));
    h.frames(20);
    EXPECT_EQ(h->Scene, scene::Game);
    EXPECT_NEAR(SpeedX(), fast - 2.1, 0.25) << "the fish drifts on, slowing";

    const int other = pads.PlugJoystick();
    pads.Hat(other, SDL_HAT_LEFT);
    h.frames(40);
    EXPECT_LT(SpeedX(), 0.0) << "the new pad steers";
    EXPECT_EQ(h->Scene, scene::Game);
    EXPECT_FALSE(h->world.PauseFlag);
}

} // namespace
} // namespace vv
