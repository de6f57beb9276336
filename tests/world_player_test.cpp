// The player fish: steering, borders, animation, countdowns and the
// swallowing sequence with its respawn and the skeleton.

#include <gtest/gtest.h>

#include <array>

#include "support/sea_fixture.h"

namespace vv::test {
namespace {

// Holds (or releases) a direction key and steps the sea once.
struct Driver {
    SeaGame& g;
    void Hold(int key, bool down) { g.h.input().KeyEvent(key, down); }
    void Step() {
        g.h.input().Update(true);
        g.Step();
    }
};

TEST(PlayerSteering, SpeedRampsTo7Point2AndDecaysByATenth) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    Driver d{g};
    d.Hold('D', true);
    for (int i = 1; i <= 24; ++i) {
        d.Step();
        EXPECT_NEAR(p.SpeedX, 0.3 * i, 1e-9) << i;
    }
    d.Step(); // above 7: no more
    EXPECT_NEAR(p.SpeedX, 7.2, 1e-9);
    d.Hold('D', false);
    d.Step();
    EXPECT_NEAR(p.SpeedX, 7.1, 1e-9);
    d.Step();
    EXPECT_NEAR(p.SpeedX, 7.0, 1e-9);
}

TEST(PlayerSteering, MovesByTheRoundedSpeedAndTurnsItsPicture) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    Driver d{g};
    const int x0 = p.X;
    d.Hold('A', true);
    d.Step();
    EXPECT_EQ(p.X, x0); // 0.3 rounds to nothing
    EXPECT_TRUE(p.FacingLeft);
    EXPECT_EQ(p.ImageItem->Name(), "Fish1L");
    d.Step();
    EXPECT_EQ(p.X, x0 - 1); // x0 - 0.3 - 0.6 rounds to x0 - 1
    d.Hold('A', false);
    d.Hold('D', true);
    for (int i = 0; i < 3; ++i)
        d.Step();
    // The speed crosses zero on the third step: only then does the fish turn.
    EXPECT_TRUE(p.FacingRight);
    EXPECT_EQ(p.ImageItem->Name(), "Fish1R");
}

TEST(PlayerSteering, BordersStopTheFishUnlessItHeadsForTheMiddle) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    Driver d{g};
    // Right border: 800 minus the drawn width (60 / 3).
    p.X = 775;
    p.SpeedX = 6;
    d.Hold('D', true);
    d.Step();
    EXPECT_EQ(p.X, 775);
    EXPECT_GT(p.SpeedX, 6); // the speed stays
    d.Hold('D', false);
    p.SpeedX = -2;
    d.Step();
    EXPECT_EQ(p.X, 773);

    // Top: the HUD band of 63 pixels.
    p.Y = 64;
    p.SpeedY = -3;
    d.Step();
    EXPECT_EQ(p.Y, 64);
    // Pushed below the band by growth, the fish can still swim back up.
    p.SizeDivisor = 1;
    p.Y = 590;
    p.SpeedY = -1;
    d.Step();
    EXPECT_EQ(p.Y, 589);
    p.SpeedY = 1;
    d.Step();
    EXPECT_EQ(p.Y, 589);
}

TEST(PlayerSteering, SwimFramesCycleAndTheRestPoseComesOnlyBeforeAnyVerticalInput) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    Driver d{g};
    d.Hold('D', true);
    std::vector<int> frames;
    for (int i = 0; i < 25; ++i) {
        d.Step();
        if (p.MoveTicks % 5 == 0) frames.push_back(p.FramePos);
    }
    // Five patterns: the fifth (the open mouth) is never a swim frame.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1}));
    d.Hold('D', false);
    d.Step();
    EXPECT_EQ(p.FramePos, 0);

    d.Hold('D', true);
    for (int i = 0; i < 10; ++i)
        d.Step();
    d.Hold('D', false);
    d.Hold('S', true);
    d.Step();
    d.Hold('S', false);
    const int frame = p.FramePos;
    ASSERT_NE(frame, 0);
    d.Step();
    EXPECT_EQ(p.FramePos, frame);
}

TEST(PlayerCountdowns, ProtectionAndParalysisShareOneCounter) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    p.Protected = true;
    p.Paralysed = true;
    p.StateTicks = 0;
    const int x = p.X;
    for (int i = 0; i < 64; ++i)
        g.Step();
    EXPECT_EQ(p.StateTicks, 128);
    EXPECT_TRUE(p.Paralysed);
    g.Step();
    // Paralysis found the counter above 128 first: it alone ends; protection runs on from 0.
    EXPECT_FALSE(p.Paralysed);
    EXPECT_TRUE(p.Protected);
    EXPECT_EQ(p.StateTicks, 0);
    EXPECT_EQ(p.X, x);
    for (int i = 0; i < 129; ++i)
        g.Step();
    EXPECT_TRUE(p.Protected);
    g.Step(); // 130 steps from 0
    EXPECT_FALSE(p.Protected);
}

TEST(PlayerCountdowns, NothingMovesDuringThePauseOrOutsideTheGame) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    p.Protected = true;
    g.f.Timer2.SetEnabled(true);
    g.Step();
    EXPECT_EQ(p.StateTicks, 0);
    g.f.Timer2.SetEnabled(false);
    g.f.Scene = "ExitGame?";
    g.Step();
    EXPECT_EQ(p.StateTicks, 0);
    g.f.Scene = "Game";
    g.Step();
    EXPECT_EQ(p.StateTicks, 1);
}

// A big fish swimming left, its mouth on the player.
TFish& Eater(SeaGame& g, TPlayer& p) {
    TFish* fish = AddFish(g.f, -3, 300, 8);
    fish->SizeDivisor = 1;
    fish->X = 500;
    fish->Y = 280;
    p.BeingEaten = true;
    p.SizeAtDeath = p.SizeDivisor;
    p.EatenBy = int32_t(fish->Slot);
    p.EaterFish = fish;
    fish->Eating = true;
    return *fish;
}

TEST(Swallowing, ShrinksFiveStepsAtTheMouthThenRespawnsProtectedWithALifeLess) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    TFish& fish = Eater(g, p);
    g.f.Timer1.SetEnabled(true); // the eater holds still, so the mouth stays put
    for (int div = 4; div <= 8; ++div) {
        g.Step();
        EXPECT_EQ(p.SizeDivisor, div);
        EXPECT_EQ(p.X, 500 - Rounded(double(kFishW) / div)); // the eater swims left
        EXPECT_EQ(p.Y, 280 + Rounded(kFishH / 2.0 - double(kFishH) / div / 2));
    }
    EXPECT_EQ(p.Lives, 10);
    g.Step();
    EXPECT_FALSE(p.BeingEaten);
    EXPECT_EQ(p.SizeDivisor, 3);
    EXPECT_EQ(p.Lives, 9);
    EXPECT_TRUE(p.Protected);
    EXPECT_FALSE(p.Shown);
    EXPECT_FALSE(fish.Eating);
    EXPECT_TRUE(g.f.Timer2.Enabled());
    EXPECT_EQ(p.X, 400 - Rounded(kFishW / 3.0 / 2));
    EXPECT_EQ(p.Y, 300 - Rounded(kFishH / 3.0 / 2));
    // The pause's end shows the fish again.
    g.h.advance(2000);
    EXPECT_TRUE(p.Shown);
}

// The pause's timer is what shows the fish after a respawn; a pause taken
// meanwhile stops it, so resuming must show the fish itself.
TEST(Swallowing, APauseDuringTheRespawnEndsWithTheFishShown) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    Eater(g, p);
    g.f.Timer1.SetEnabled(true);
    for (int i = 0; i < 6; ++i)
        g.Step();
    ASSERT_FALSE(p.Shown);
    ASSERT_TRUE(g.f.Timer2.Enabled());
    g.h.key_up('P');
    ASSERT_TRUE(g.s.PauseFlag);
    g.h.advance(3000); // the pause holds the fish hidden
    EXPECT_FALSE(p.Shown);
    g.h.key_up('P');
    EXPECT_FALSE(g.s.PauseFlag);
    EXPECT_TRUE(p.Shown);
}

TEST(Swallowing, AGoneEaterLeavesTheShrinkingFishWhereItIs) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    TFish& fish = Eater(g, p);
    g.Step();
    fish.Kill();
    g.Step(); // the eater is freed at the end of this frame
    ASSERT_EQ(p.EaterFish.get(), nullptr);
    const int x = p.X, y = p.Y;
    for (int i = 0; i < 3; ++i)
        g.Step();
    EXPECT_EQ(p.SizeDivisor, 8);
    EXPECT_EQ(p.X, x);
    EXPECT_EQ(p.Y, y);
    g.Step();
    EXPECT_EQ(p.Lives, 9);
}

TEST(Swallowing, TheLastLifeTurnsIntoTheSkeletonThatEndsTheGame) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    p.Lives = 0;
    Eater(g, p);
    for (int i = 0; i < 6; ++i)
        g.Step();
    EXPECT_EQ(p.Lives, 0);
    EXPECT_FALSE(p.Shown);
    EXPECT_EQ(g.f.Scene, "Scelet");
    // The skeleton (80 high) rises 10 a step from 600 to 300 - 40: 34 steps.
    for (int i = 0; i < 33; ++i)
        g.Step();
    EXPECT_EQ(g.f.Scene, "Scelet");
    g.Step();
    EXPECT_EQ(g.f.Scene, "GameOver2");
    EXPECT_TRUE(g.s.ExitConfirmed);
    EXPECT_TRUE(g.s.PauseFlag);
    EXPECT_TRUE(g.f.Timer2.Enabled());
    EXPECT_TRUE(g.f.Timer3.Enabled());
    g.Step();
    int skeletons = 0;
    for (int i = 0; i < g.f.SpriteRoot().ChildCount(); ++i)
        skeletons += dynamic_cast<TSkelet*>(g.f.SpriteRoot().Child(i)) != nullptr;
    EXPECT_EQ(skeletons, 0);
}

TEST(PlayerRender, DrawnAtItsDivisorBlinkingWhileProtectedAndMouthOpenWhileEating) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    p.X = 400;
    p.Y = 300;
    auto draw = [&] { g.Draw(); };
    draw();
    EXPECT_EQ(g.h.pixel(401, 301), FishColour(1, true, 0));
    EXPECT_EQ(g.h.pixel(419, 312), FishColour(1, true, 0));
    EXPECT_EQ(g.h.pixel(421, 301), 0u); // 60 / 3 = 20 wide
    p.Eating = true;
    draw();
    EXPECT_EQ(g.h.pixel(401, 301), FishColour(1, true, 4));
    p.Eating = false;
    p.Protected = true;
    p.StateTicks = 3;
    draw();
    const uint32_t dim = g.h.pixel(401, 301);
    p.StateTicks = 12;
    draw();
    const uint32_t brighter = g.h.pixel(401, 301);
    EXPECT_LT(dim & 0xFF, brighter & 0xFF);
    EXPECT_LT(brighter & 0xFF, FishColour(1, true, 0) & 0xFF);
    p.Shown = false;
    draw();
    EXPECT_EQ(g.h.pixel(401, 301), 0u);
}

TEST(MultiplayerPlayer, BroadcastsItsOwnMovesParksOutsidersAndLeavesWithTheLobby) {
    SeaGame g;
    RecordingLink& link = g.Record();
    g.s.SinglePlayer = false;
    g.f.Scene = "Game";
    TPlayer& local = g.AddPlayer(0);
    TPlayer& remote = g.AddPlayer(1);
    TPlayer& outsider = g.AddPlayer(2);
    g.s.LocalIndex = 0;
    local.LobbyState = remote.LobbyState = 2;
    local.NudgeRight = true;
    local.SpeedX = 2;
    remote.X += 5; // moved by a message
    g.Step();
    EXPECT_EQ(outsider.Y, 650);
    ASSERT_EQ(link.positions.size(), 1u);
    EXPECT_EQ(link.positions[0].X, local.X);
    EXPECT_EQ(remote.LastX, remote.X);
    g.Step();
    EXPECT_EQ(link.positions.size(), 2u); // still moving
    g.f.Scene = "MP2";
    g.Step();
    EXPECT_EQ(g.s.PlayerFishAt(0), nullptr);
    EXPECT_EQ(g.s.PlayerFishAt(1), nullptr);
    EXPECT_NE(g.s.PlayerFishAt(2), nullptr); // not in the game: stays for the lobby
}

// Another player's fish and a wild fish of the same kind look alike: the
// players' fish swim in light (gold for the player's own), the wild one not.
TEST(MultiplayerPlayer, PlayersFishAreLitAndTheWildFishOfTheirKindIsNot) {
    SeaGame g;
    g.s.SinglePlayer = false;
    g.f.Scene = "Game";
    TPlayer& own = g.AddPlayer(0);
    TPlayer& other = g.AddPlayer(1);
    g.s.LocalIndex = 0;
    TFish& wild = *AddFish(g.f, 1, 0, 1);
    own.Colour = other.Colour = 1;
    own.Face(true);
    other.Face(true);
    wild.SizeDivisor = own.SizeDivisor = other.SizeDivisor = 2;
    own.Shown = other.Shown = true;
    own.X = 100, other.X = 350, wild.X = 600;
    own.Y = other.Y = wild.Y = 300;

    // Left of each fish's picture, halfway down: sea, or the fish's light.
    auto beside = [&](int x) { return g.h.pixel(x - 4, 300 + kFishH / 4); };
    auto rgb = [](uint32_t c) { return std::array<int, 3>{int(c >> 16), int(c >> 8 & 255), int(c & 255)}; };
    g.Draw();
    const auto o = rgb(beside(own.X)), p = rgb(beside(other.X));
    EXPECT_GT(o[0], 60) << "gold: red and green";
    EXPECT_GT(o[1], 60);
    EXPECT_LT(o[2], o[1] / 2);
    EXPECT_GT(p[0], 60) << "another player's: red";
    EXPECT_LT(p[1], p[0] / 2);
    EXPECT_EQ(beside(wild.X), 0u) << "the wild fish is drawn as it is";

    g.s.SinglePlayer = true; // alone in the sea nobody needs telling apart
    g.Draw();
    EXPECT_EQ(beside(own.X), 0u);
}

} // namespace
} // namespace vv::test
