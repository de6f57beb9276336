// One single-player game played through the frame loop, with the game's own
// pictures when they are built: level 1, its 18 prey and the level change,
// then the last lives lost, the skeleton and "GAME OVER".

#include <gtest/gtest.h>

#include "support/sea_fixture.h"

namespace vv::test {
namespace {

// Runs frames until `done` holds; false after `limit` frames.
template <class F> bool RunUntil(SeaGame& g, F done, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        g.Frame();
    }
    return done();
}

// A small fish of the player's own kind swimming into its mouth.
TFish& Prey(SeaGame& g, const TPlayer& p) {
    TFish* fish = AddFish(g.f, -1, 0, p.Colour);
    fish->SizeDivisor = 4;
    const double w = double(fish->Width) / 4, h = double(fish->Height) / 4;
    const double wp = double(p.Width) / p.SizeDivisor, hp = double(p.Height) / p.SizeDivisor;
    fish->X = Rounded(p.X + wp + 2 - w / 2);
    fish->Y = Rounded(p.Y + hp / 2 - h / 2);
    return *fish;
}

// A big fish swimming right with the player just past its mouth.
TFish& Biter(SeaGame& g, const TPlayer& p) {
    TFish* fish = AddFish(g.f, 1, 0, 8);
    fish->SizeDivisor = 1;
    const double ws = double(p.Width) / p.SizeDivisor, hs = double(p.Height) / p.SizeDivisor;
    fish->X = Rounded(p.X + ws / 2 - fish->Width - 1);
    fish->Y = Rounded(p.Y + hs / 2 - fish->Height / 2.0);
    return *fish;
}

TEST(SinglePlayerGame, FromLevel1ThroughALevelChangeToGameOver) {
    SeaGame g(2026, true);
    StartSinglePlayerSea(g.f);
    // The sea holds only the fish this script puts in: no chance spawns of fish or hazards.
    g.s.FishSpawnChance = 0;
    g.s.HazardCount = SeaState::kHazardSlots;
    TPlayer& p = *g.s.LocalFish();
    EXPECT_EQ(g.f.Scene, "Game");
    EXPECT_EQ(g.s.Level, 1);
    EXPECT_EQ(g.s.MaxFishKind, 3);
    EXPECT_EQ(g.s.FishLimit, 11);
    ASSERT_TRUE(g.f.Timer2.Enabled());
    g.h.advance(2000); // the level intro
    ASSERT_FALSE(g.f.Timer2.Enabled());
    EXPECT_TRUE(p.Shown);

    for (int prey = 1; prey <= 18; ++prey) {
        SpriteRef<TFish> fish = &Prey(g, p);
        ASSERT_TRUE(RunUntil(
            g, [&] { return !fish; }, 40))
            << "prey " << prey;
        EXPECT_EQ(PlainScoreOf(p), uint32_t(5 * prey)) << prey;
        if (prey < 18) {
            EXPECT_EQ(g.s.Level, 1) << prey;
        }
        if (prey == 6) {
            EXPECT_EQ(p.SizeDivisor, 2);
        }
        if (prey == 12) {
            EXPECT_EQ(p.SizeDivisor, 1);
        }
    }
    // The 18th prey completed the growth: level 2 with the next colour.
    EXPECT_EQ(g.s.Level, 2);
    EXPECT_EQ(p.Colour, 2);
    EXPECT_EQ(p.ImageItem->Name(), "Fish2R");
    EXPECT_EQ(p.SizeDivisor, 3);
    EXPECT_EQ(g.s.FishLimit, 12);
    g.h.advance(2000);
    ASSERT_FALSE(g.f.Timer2.Enabled());

    p.Lives = 1;
    SpriteRef<TFish> biter = &Biter(g, p);
    ASSERT_TRUE(RunUntil(
        g, [&] { return p.BeingEaten; }, 5));
    ASSERT_TRUE(RunUntil(
        g, [&] { return !p.BeingEaten; }, 10));
    EXPECT_EQ(p.Lives, 0);
    EXPECT_TRUE(p.Protected);
    EXPECT_FALSE(p.Shown);
    ASSERT_TRUE(biter);
    RemoveFishWithCount(g.f, *biter.get());
    g.h.advance(2000); // the pause after a lost life
    EXPECT_TRUE(p.Shown);
    ASSERT_TRUE(RunUntil(
        g, [&] { return !p.Protected; }, 200));

    Biter(g, p);
    ASSERT_TRUE(RunUntil(
        g, [&] { return g.f.Scene == "Scelet"; }, 12));
    EXPECT_EQ(p.Lives, 0);
    ASSERT_TRUE(RunUntil(
        g, [&] { return g.f.Scene == "GameOver2"; }, 80));
    EXPECT_TRUE(g.s.ExitConfirmed);
    EXPECT_TRUE(g.f.Timer3.Enabled());
    EXPECT_EQ(PlainScoreOf(p), 90u);
    // Every picture the game asked for was there.
    EXPECT_TRUE(g.h.shell().boxes.empty());
    if (!g.usesBuiltArt)
        GTEST_LOG_(INFO) << "played with stand-in pictures: the game's packages are not built";
}

} // namespace
} // namespace vv::test
