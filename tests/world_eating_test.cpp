// Who eats whom, the points it brings and the growth it gives.

#include <gtest/gtest.h>

#include <ostream>

#include "support/sea_fixture.h"

namespace vv::test {
namespace {

// Puts `fish` (moving right or left) level with the player; `inMouth` puts
// its centre just ahead of the player's mouth, otherwise on the player.
template <class S> void PlaceBefore(const TPlayer& p, S& sprite, double w, double h, bool inMouth) {
    // On-screen size is the sprite's Width and Height divided by its SizeDivisor, so a larger
    // divisor means a smaller fish.
    const double wp = double(p.Width) / p.SizeDivisor, hp = double(p.Height) / p.SizeDivisor;
    // Facing right the mouth is the right edge, X + wp, and facing left it is X. The centre goes
    // half a pixel past the mouth, or else to the middle of the player.
    const double cx = inMouth ? (p.FacingRight ? p.X + wp + 0.5 : p.X - 0.5) : p.X + wp / 2;
    // Adding 0.5 before the int32_t cast rounds to the nearest pixel for positive coordinates; the
    // Y line below makes the vertical centres equal.
    sprite.X = int32_t(cx - w / 2 + 0.5);
    sprite.Y = int32_t(p.Y + hp / 2 - h / 2 + 0.5);
}

struct PreyCase {
    // Colour is the player's kind; each divisor sets the on-screen size of its own sprite.
    uint8_t colour, playerDivisor, kind, fishDivisor;
    bool eaten;
};
// Test names show the case, never the struct's padding bytes.
void PrintTo(const PreyCase& c, std::ostream* os) {
    *os << "colour" << int(c.colour) << "_divisor" << int(c.playerDivisor) << "_kind" << int(c.kind)
        << "_divisor" << int(c.fishDivisor) << (c.eaten ? "_eaten" : "_spared");
}

class PlayerEatsFish : public ::testing::TestWithParam<PreyCase> {};

TEST_P(PlayerEatsFish, BySizeKindAndColour) {
    const PreyCase c = GetParam();
    SeaGame g;
    TPlayer& p = g.StartSingle();
    p.Colour = c.colour;
    p.SizeDivisor = c.playerDivisor;
    // A speed of -4 moves the fish left, towards the mouth of the player, who starts facing right.
    TFish* fish = AddFish(g.f, -4, 300, c.kind);
    fish->SizeDivisor = c.fishDivisor;
    PlaceBefore(p, *fish, double(kFishW) / c.fishDivisor, double(kFishH) / c.fishDivisor, true);
    bool stop = false;
    // The fish's Collide, given the player, is where the player's bite is judged.
    fish->Collide(&p, stop);
    EXPECT_EQ(fish->BeingEaten, c.eaten);
    EXPECT_EQ(p.Eating, c.eaten);
    EXPECT_EQ(p.EatCount, c.eaten ? 1 : 0);
}

// Larger divisors are smaller fish. With kind 2 above colour 1, divisor 4 against the player's 3
// is eaten, while an equal 3 is spared.
INSTANTIATE_TEST_SUITE_P(Sea, PlayerEatsFish,
                         ::testing::Values(
                             // Level 1: colour 1 at divisor 3 eats kind 1 of divisor 3 or 4, not 1 or 2.
                             PreyCase{1, 3, 1, 3, true}, PreyCase{1, 3, 1, 4, true},
                             PreyCase{1, 3, 1, 2, false}, PreyCase{1, 3, 1, 1, false},
                             // A kind above the colour must be strictly smaller.
                             PreyCase{1, 3, 2, 4, true}, PreyCase{1, 3, 2, 3, false},
                             // A kind at or below the colour may be the same size.
                             PreyCase{3, 2, 1, 2, true}, PreyCase{3, 2, 3, 2, true},
                             PreyCase{3, 2, 1, 1, false}, PreyCase{8, 1, 8, 1, true}));

// Eating needs the prey's centre just ahead of the mouth: a fish centred on the player's body, or
// behind its back, is left alone.
TEST(PlayerEatsFish, NotWhenTheFishIsBesideOrBehindTheMouth) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    TFish* fish = AddFish(g.f, -4, 300, 1);
    fish->SizeDivisor = 4;
    bool stop = false;
    PlaceBefore(p, *fish, kFishW / 4.0, kFishH / 4.0, false); // overlapping, not ahead
    fish->Collide(&p, stop);
    EXPECT_FALSE(fish->BeingEaten);
    p.Face(false); // now the fish is behind: the mouth points left
    PlaceBefore(p, *fish, kFishW / 4.0, kFishH / 4.0, false);
    // 30 pixels right of X puts the fish behind a left-facing player.
    fish->X = p.X + 30;
    fish->Collide(&p, stop);
    EXPECT_FALSE(fish->BeingEaten);
    PlaceBefore(p, *fish, kFishW / 4.0, kFishH / 4.0, true); // ahead of the left-facing mouth
    fish->Collide(&p, stop);
    EXPECT_TRUE(fish->BeingEaten);
}

TEST(PlayerEatsFish, PointsByTheFishDivisor) {
    // 20 / 15 / 10 / 5 for divisors 1..4; nothing from 5 on, though it still feeds growth.
    const struct {
        uint8_t divisor;
        uint32_t points;
    } cases[] = {{1, 20}, {2, 15}, {3, 10}, {4, 5}, {5, 0}, {6, 0}};
    for (const auto& c : cases) {
        SeaGame g;
        TPlayer& p = g.StartSingle();
        // Colour 8 at divisor 1 eats kind 1 of every size listed here, so only the points differ
        // between cases.
        p.Colour = 8;
        p.SizeDivisor = 1;
        TFish* fish = AddFish(g.f, -4, 300, 1);
        fish->SizeDivisor = c.divisor;
        PlaceBefore(p, *fish, double(kFishW) / c.divisor, double(kFishH) / c.divisor, true);
        bool stop = false;
        fish->Collide(&p, stop);
        ASSERT_TRUE(fish->BeingEaten) << int(c.divisor);
        // PlainScoreOf undoes the stored score form, so the points appear as listed.
        EXPECT_EQ(PlainScoreOf(p), c.points) << int(c.divisor);
        EXPECT_EQ(p.EatCount, 1) << int(c.divisor);
    }
}

struct BiteCase {
    // Kind is the fish's, colour the player's.
    uint8_t kind, colour, fishDivisor, playerDivisor;
    bool bites;
};
void PrintTo(const BiteCase& c, std::ostream* os) {
    *os << "kind" << int(c.kind) << "_colour" << int(c.colour) << "_divisor" << int(c.fishDivisor)
        << "_player" << int(c.playerDivisor) << (c.bites ? "_bites" : "_passes");
}

class FishEatsPlayer : public ::testing::TestWithParam<BiteCase> {};

TEST_P(FishEatsPlayer, ByKindColourAndDivisor) {
    const BiteCase c = GetParam();
    SeaGame g;
    TPlayer& p = g.StartSingle();
    p.Colour = c.colour;
    p.SizeDivisor = c.playerDivisor;
    TFish* fish = AddFish(g.f, 5, 300, c.kind); // swims right: its mouth is its right edge
    fish->SizeDivisor = c.fishDivisor;
    const double wf = double(kFishW) / c.fishDivisor, hf = double(kFishH) / c.fishDivisor;
    const double ws = double(kFishW) / c.playerDivisor, hs = double(kFishH) / c.playerDivisor;
    fish->X = 300;
    // Centres the fish on the player's vertical middle.
    fish->Y = int32_t(p.Y + hs / 2 - hf / 2);
    // The player's centre, X + ws / 2, lands one pixel past the fish's mouth at fish->X + wf.
    p.X = int32_t(fish->X + wf - ws / 2 + 1); // the player's centre just past the mouth
    bool stop = false;
    // The player's Collide, given the fish, is where the fish's bite is judged, the reverse of the
    // prey tests.
    p.Collide(fish, stop);
    EXPECT_EQ(p.BeingEaten, c.bites);
    EXPECT_EQ(fish->Eating, c.bites);
    if (c.bites) {
        // SizeAtDeath keeps the divisor the player had when bitten, and EaterFish points at the
        // biter.
        EXPECT_EQ(p.SizeAtDeath, c.playerDivisor);
        EXPECT_EQ(p.EaterFish.get(), fish);
    }
}

// With colour 1 at divisor 3, kind 2 at 3 bites an equal player but not a bigger one at 2, and
// kind 1 needs divisor 2 against 3. Colour 2 against kind 1 needs divisor 1 against 3.
INSTANTIATE_TEST_SUITE_P(Sea, FishEatsPlayer,
                         ::testing::Values(
                             // A higher kind bites a player of its size or smaller.
                             BiteCase{2, 1, 3, 3, true}, BiteCase{2, 1, 3, 2, false},
                             // The same kind must be bigger.
                             BiteCase{1, 1, 2, 3, true}, BiteCase{1, 1, 3, 3, false},
                             // A lower kind must be two steps bigger.
                             BiteCase{1, 2, 1, 3, true}, BiteCase{1, 2, 2, 3, false}));

TEST(FishEatsPlayer, NotFromBehindNorWhenParalysedNorWhenProtected) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    TFish* fish = AddFish(g.f, 5, 300, 3);
    fish->SizeDivisor = 1;
    fish->X = 300;
    fish->Y = p.Y;
    bool stop = false;
    // 290 is left of the fish's X of 300, behind a fish swimming right.
    p.X = 290; // behind the fish's mouth
    p.Collide(fish, stop);
    EXPECT_FALSE(p.BeingEaten);
    p.X = 300 + kFishW - 5; // at the mouth
    // While Timer1 runs, as after the hazard that paralyses the enemies, fish do not bite.
    g.f.Timer1.SetEnabled(true);
    p.Collide(fish, stop);
    EXPECT_FALSE(p.BeingEaten);
    g.f.Timer1.SetEnabled(false);
    // Protected, which being eaten sets in the multiplayer test below, also prevents the bite.
    p.Protected = true;
    p.Collide(fish, stop);
    EXPECT_FALSE(p.BeingEaten);
    p.Protected = false;
    p.Collide(fish, stop);
    EXPECT_TRUE(p.BeingEaten);
}

TEST(MultiplayerEating, OnlyAStrictlyBiggerFishEatsAndItIsBroadcast) {
    SeaGame g;
    RecordingLink& link = g.Record();
    g.s.SinglePlayer = false;
    g.f.Scene = "Game";
    TPlayer& a = g.AddPlayer(0);
    TPlayer& b = g.AddPlayer(1);
    g.s.LocalIndex = 0;
    // Both fish are put at one spot and at divisor 5, so only size decides.
    a.SizeDivisor = b.SizeDivisor = 5;
    a.X = b.X = 400;
    a.Y = b.Y = 300;
    bool stop = false;
    a.Collide(&b, stop);
    EXPECT_FALSE(b.BeingEaten) << "equal fish do not eat each other";
    // Divisor 4 makes a one step bigger than b.
    a.SizeDivisor = 4;
    b.Paralysed = true;
    b.StateTicks = 40;
    // Being eaten clears b's paralysis and state ticks and makes it protected. It records b's
    // divisor 5 and a's index 0, and counts a frag for a and one FishEaten message.
    a.Collide(&b, stop);
    EXPECT_TRUE(b.BeingEaten);
    EXPECT_TRUE(b.Protected);
    EXPECT_FALSE(b.Paralysed);
    EXPECT_EQ(b.StateTicks, 0);
    EXPECT_EQ(b.SizeAtDeath, 5);
    EXPECT_EQ(b.EatenBy, 0);
    EXPECT_EQ(a.Frags, 1);
    EXPECT_TRUE(a.Eating);
    EXPECT_EQ(link.Count(msg::FishEaten), 1);
    // Only the local fish bites: the remote one reacts to nothing here.
    b.Protected = false;
    b.BeingEaten = false;
    a.SizeDivisor = 6;
    b.SizeDivisor = 2;
    // b is now much bigger, but LocalIndex is 0, so b's Collide on a does nothing.
    b.Collide(&a, stop);
    EXPECT_FALSE(a.BeingEaten);
}

TEST(Growth, SinglePlayerGrowsOnThe6thAnd12thPreyAndCompletesOnThe18th) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    // Divisor 3 at the start, 2 from the 6th prey and 1 from the 12th. The 18th ends the round
    // with two growths and no stars.
    for (int prey = 1; prey <= 18; ++prey) {
        GrowByPrey(g.f, p, 1, false);
        const uint8_t divisor = prey < 6 ? 3 : prey < 12 ? 2 : 1;
        EXPECT_EQ(p.SizeDivisor, divisor) << prey;
        EXPECT_EQ(g.s.RoundDone, prey == 18) << prey;
    }
    EXPECT_EQ(p.GrowCount, 2);
    EXPECT_TRUE(p.StarTag.empty());
}

TEST(Growth, MultiplayerGrowsEvery6thPreyFiveTimesWithStarsAndBroadcasts) {
    SeaGame g;
    RecordingLink& link = g.Record();
    g.s.SinglePlayer = false;
    TPlayer& p = g.AddPlayer(0);
    // Multiplayer fish start at divisor 7. Five growths of one step each reach 2 after 30 prey,
    // and the round ends with the 36th.
    ASSERT_EQ(p.SizeDivisor, 7);
    for (int prey = 1; prey <= 36; ++prey) {
        GrowByPrey(g.f, p, 4, true);
        EXPECT_EQ(g.s.RoundDone, prey == 36) << prey;
    }
    EXPECT_EQ(p.SizeDivisor, 2);
    EXPECT_EQ(p.StarTag, "*****");
    ASSERT_EQ(link.Count(msg::FishGrew), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(link.games[size_t(i)].Argument, 6 - i);
}

TEST(Growth, HazardGrowsAtOnceUpToItsLimit) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    // Three prey eaten before the hazard: its growth resets EatCount and adds a star.
    p.EatCount = 3;
    GrowByHazard(g.f, p);
    EXPECT_EQ(p.SizeDivisor, 2);
    EXPECT_EQ(p.EatCount, 0);
    EXPECT_EQ(p.StarTag, "*");
    GrowByHazard(g.f, p);
    EXPECT_EQ(p.SizeDivisor, 1);
    EXPECT_FALSE(g.s.RoundDone);
    GrowByHazard(g.f, p); // two growths is the single-player limit
    EXPECT_EQ(p.SizeDivisor, 1);
    EXPECT_EQ(p.GrowCount, 2);
    // The round ends on the call made at the limit, not on the growth that reached it.
    EXPECT_TRUE(g.s.RoundDone);
}

struct HazardCase {
    uint8_t kind;
    uint32_t scoreBefore;
    uint8_t livesBefore;
    uint32_t scoreAfter;
    uint8_t livesAfter;
};
void PrintTo(const HazardCase& c, std::ostream* os) {
    *os << "kind" << int(c.kind) << "_score" << c.scoreBefore << "to" << c.scoreAfter << "_lives"
        << int(c.livesBefore) << "to" << int(c.livesAfter);
}

class HazardEffect : public ::testing::TestWithParam<HazardCase> {};

TEST_P(HazardEffect, OnScoreAndLives) {
    const HazardCase c = GetParam();
    SeaGame g;
    TPlayer& p = g.StartSingle();
    // Score is stored XORed with 1, so a plain score of 30 is written as 31.
    p.Score = int32_t(c.scoreBefore ^ 1u);
    p.Lives = c.livesBefore;
    TObj* o = AddHazard(g.f, -4, 300, c.kind);
    PlaceBefore(p, *o, kObjSide, kObjSide, true);
    bool stop = false;
    o->Collide(&p, stop);
    EXPECT_TRUE(o->Taken);
    EXPECT_TRUE(p.Eating);
    EXPECT_EQ(PlainScoreOf(p), c.scoreAfter);
    EXPECT_EQ(p.Lives, c.livesAfter);
}

// Kind 4 adds 50 points and kind 6 takes 50, never below 0: 30 and 50 go to 0, 51 to 1. Kind 2
// lifts lives to 3 only when there are fewer: 2 becomes 3, while 3 and 10 stay.
INSTANTIATE_TEST_SUITE_P(Sea, HazardEffect,
                         ::testing::Values(HazardCase{4, 0, 10, 50, 10}, HazardCase{4, 70, 10, 120, 10},
                                           HazardCase{6, 30, 10, 0, 10}, HazardCase{6, 50, 10, 0, 10},
                                           HazardCase{6, 51, 10, 1, 10}, HazardCase{6, 120, 10, 70, 10},
                                           HazardCase{2, 0, 2, 0, 3}, HazardCase{2, 0, 3, 0, 3},
                                           HazardCase{2, 0, 10, 0, 10}));

TEST(HazardEffect, ParalysisOfTheEnemiesAndOfThePlayer) {
    SeaGame g;
    RecordingLink& link = g.Record();
    TPlayer& p = g.StartSingle();
    bool stop = false;
    TObj* all = AddHazard(g.f, -4, 300, 3);
    PlaceBefore(p, *all, kObjSide, kObjSide, true);
    // Kind 3 paralyses the enemies: Timer1 starts, the bonus icon changes and the event is
    // broadcast, while the player stays free.
    all->Collide(&p, stop);
    EXPECT_TRUE(g.f.Timer1.Enabled());
    EXPECT_EQ(g.s.BonusIcon->ImageItem->Name(), "MParalich");
    EXPECT_EQ(link.Count(msg::ParalysisAll), 1);
    EXPECT_FALSE(p.Paralysed);

    // Set beforehand so the test sees that the player's own paralysis resets StateTicks.
    p.StateTicks = 77;
    TObj* self = AddHazard(g.f, -4, 300, 5);
    PlaceBefore(p, *self, kObjSide, kObjSide, true);
    self->Collide(&p, stop);
    EXPECT_TRUE(p.Paralysed);
    EXPECT_EQ(p.StateTicks, 0);
    EXPECT_EQ(g.s.BonusIcon->ImageItem->Name(), "Paralich");
    EXPECT_EQ(link.Count(msg::ParalysisSelf), 1);
    // Taken once only.
    self->Collide(&p, stop);
    EXPECT_EQ(link.Count(msg::ParalysisSelf), 1);
}

TEST(HazardEffect, GrowthHazardAndNoEffectForARemoteTaker) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    TObj* grow = AddHazard(g.f, -4, 300, 1);
    PlaceBefore(p, *grow, kObjSide, kObjSide, true);
    bool stop = false;
    grow->Collide(&p, stop);
    // Kind 1 grows the player one step at once, from divisor 3 to 2.
    EXPECT_EQ(p.SizeDivisor, 2);
    EXPECT_EQ(p.GrowCount, 1);

    g.s.LocalIndex = 3; // p is now somebody else's fish
    TObj* points = AddHazard(g.f, -4, 300, 4);
    PlaceBefore(p, *points, kObjSide, kObjSide, true);
    points->Collide(&p, stop);
    EXPECT_TRUE(points->Taken);
    // The hazard is still marked taken, but a remote taker's score is left at 0.
    EXPECT_EQ(PlainScoreOf(p), 0u);
}

TEST(ScoreForm, HeldAsScoreXorOneAndNeverBelowZero) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    EXPECT_EQ(p.Score, 1) << "a score of 0 is stored as 1";
    // Traced: 0 is stored as 1; adding 20 stores 20 XOR 1 = 21; adding 15 gives 35, stored as 34;
    // taking 100 would go below 0, so it stops at 0, stored as 1.
    AddScore(p, 20);
    EXPECT_EQ(p.Score, 21);
    AddScore(p, 15);
    EXPECT_EQ(p.Score, 34);
    EXPECT_EQ(PlainScoreOf(p), 35u);
    AddScore(p, -100);
    EXPECT_EQ(p.Score, 1);
}

} // namespace
} // namespace vv::test
