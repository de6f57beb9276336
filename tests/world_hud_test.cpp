// The HUD icons and the results panel, read back from the back surface.

#include <gtest/gtest.h>

#include "support/sea_fixture.h"

namespace vv::test {
namespace {

// How many icons of `colour` lie on row y at x = first + step * i.
int IconsOnRow(SeaGame& g, int first, int step, int y, uint32_t colour) {
    int n = 0;
    for (int x = first; x < 800; x += step) {
        if (g.h.pixel(x + 1, y + 1) != colour) break;
        ++n;
    }
    return n;
}

TEST(Hud, LivesAndPreyIconsOnePerLifeAndPerPrey) {
    const struct { uint8_t lives, prey; } cases[] = {{10, 5}, {3, 1}, {1, 0}, {0, 5}};
    for (const auto& c : cases) {
        SeaGame g;
        TPlayer& p = g.StartSingle();
        p.Lives = c.lives;
        p.EatCount = c.prey;
        g.Draw();
        EXPECT_EQ(IconsOnRow(g, 170, 50, 20, kLifeColour), c.lives) << int(c.lives);
        EXPECT_EQ(IconsOnRow(g, 339, 21, 7, kSklt1Colour), c.prey) << int(c.prey);
        if (c.lives == 10) {
            EXPECT_EQ(g.h.pixel(621, 21), kLifeColour); // the tenth at x = 620
        }
        if (c.prey == 5) {
            EXPECT_EQ(g.h.pixel(424, 8), kSklt1Colour); // the fifth at x = 423
        }
    }
}

TEST(Hud, GrowthIconOnceGrownAndBonusWhileParalysed) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    p.Lives = 0; // the fifth life would lie over the growth icon
    g.Draw();
    EXPECT_NE(g.h.pixel(370, 29), kSklt2Colour);
    EXPECT_NE(g.h.pixel(551, 4), kMParalichColour);
    p.GrowCount = 1;
    g.f.Timer1.SetEnabled(true);
    g.Draw();
    EXPECT_EQ(g.h.pixel(370, 29), kSklt2Colour);
    EXPECT_EQ(g.h.pixel(551, 4), kMParalichColour);
    g.f.Timer1.SetEnabled(false);
    p.Paralysed = true;
    g.s.BonusIcon->ShowPicture("Paralich");
    g.Draw();
    EXPECT_EQ(g.h.pixel(551, 4), kParalichColour);
}

TEST(Hud, LivesAreNotShownInMultiplayerAndTheIconsStayDuringTheExitQuestion) {
    SeaGame g;
    g.StartSingle();
    g.f.Scene = "ExitGame?";
    g.Draw();
    EXPECT_EQ(g.h.pixel(171, 21), kLifeColour);
    g.s.SinglePlayer = false;
    g.Draw();
    EXPECT_NE(g.h.pixel(171, 21), kLifeColour);
}

TEST(Hud, IconsLeaveWithTheGameAndNeverReadAGoneFish) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    g.f.Scene = "Menu";
    p.Kill(); // the menu frees the fish before the icons have drawn
    g.f.DXSpriteEngine1.Dead();
    // A paralysis still running: the bonus icon needs no fish to draw, so it
    // shows whether a killed icon goes on drawing.
    g.f.Timer1.SetEnabled(true);
    g.Draw();
    EXPECT_NE(g.h.pixel(171, 21), kLifeColour);
    EXPECT_NE(g.h.pixel(551, 4), kMParalichColour);
    EXPECT_TRUE(g.s.LifesIcon->IsDead());
    EXPECT_TRUE(g.s.PreyIcon->IsDead());
    EXPECT_TRUE(g.s.GrowthIcon->IsDead());
    EXPECT_TRUE(g.s.BonusIcon->IsDead());
    g.Draw(); // killed icons draw nothing more
    g.f.DXSpriteEngine1.Dead();
    EXPECT_FALSE(g.s.LifesIcon);
    EXPECT_FALSE(g.s.BonusIcon);

    // Back in a game with no fish at all: the icons draw nothing.
    SeaGame h;
    h.StartSingle();
    h.s.LocalFish()->Kill();
    h.f.DXSpriteEngine1.Dead();
    h.Draw();
    EXPECT_NE(h.h.pixel(171, 21), kLifeColour);
}

TEST(Hud, ResultsTableHiddenUntilTheRoundEndsThenBlendedOverTheSea) {
    SeaGame g;
    g.s.SinglePlayer = false;
    g.f.Scene = "Game";
    CreateHud(g.f, true);
    g.Draw();
    EXPECT_EQ(g.h.pixel(400, 300), 0u);
    g.s.ResultsTable->Visible = true;
    g.Draw();
    const uint32_t c = g.h.pixel(400, 300);
    const uint32_t expected = 0xF0 * 200 / 255;
    EXPECT_NEAR(int(c & 0xFF), int(expected), 2);
    EXPECT_EQ(g.h.pixel(49, 300), 0u);
    EXPECT_NE(g.h.pixel(50, 90), 0u);
    EXPECT_EQ(g.h.pixel(750, 300), 0u);
}

TEST(SeaRender, EnemiesAreStretchedToTheirDivisorAndOpenTheirMouthWhileEating) {
    SeaGame g;
    g.StartSingle();
    TFish* fish = AddFish(g.f, 3, 200, 2);
    fish->SizeDivisor = 2;
    fish->X = 100;
    fish->Y = 200;
    fish->FramePos = 1;
    g.Draw();
    EXPECT_EQ(g.h.pixel(101, 201), FishColour(2, true, 1));
    EXPECT_EQ(g.h.pixel(129, 219), FishColour(2, true, 1));
    EXPECT_EQ(g.h.pixel(131, 201), 0u);
    fish->Eating = true;
    g.Draw();
    EXPECT_EQ(g.h.pixel(101, 201), FishColour(2, true, 4));
}

// With the game's own pictures, the lives keep to one row of the band and the
// prey, growth icon and growth digit to another: nothing covers anything.
TEST(Hud, LivesAndCountersKeepToTheirOwnRowsOfTheBand) {
    SeaGame g(1, true);
    if (!g.usesBuiltArt) GTEST_SKIP() << "the game's pictures are not built";
    TPlayer& p = g.StartSingle();
    const auto band = [&](int lives, int prey, int growth) {
        p.Lives = uint8_t(lives);
        p.EatCount = uint8_t(prey);
        p.GrowCount = uint8_t(growth);
        g.Frame();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 800; ++x)
                pixels.push_back(g.h.pixel(x, y));
        return pixels;
    };
    const auto bare = band(0, 0, 0);
    const auto lives = band(10, 0, 0);
    const auto counters = band(0, 5, 1);
    int livesDrawn = 0, countersDrawn = 0, both = 0;
    for (std::size_t i = 0; i < bare.size(); ++i) {
        livesDrawn += lives[i] != bare[i];
        countersDrawn += counters[i] != bare[i];
        both += lives[i] != bare[i] && counters[i] != bare[i];
    }
    EXPECT_GT(livesDrawn, 0);
    EXPECT_GT(countersDrawn, 0);
    EXPECT_EQ(both, 0);
    band(10, 5, 1);
    g.h.save_png(::testing::TempDir() + "hud_band.png");
}

} // namespace
} // namespace vv::test
