// Levels and rounds, the difficulty they bring, spawning with the tables'
// counts, removal, and the timing of bubbles and seaweed.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/sea_fixture.h"
#include "world/rounds.h"

namespace vv::test {
namespace {

// Each level adds one to the highest fish kind (capped at 8), one to the fish limit (capped at 30)
// and sets the player's colour to the level (capped at 8). For example, level 5 gives kind 7,
// limit 15 and colour 5, and level 21 is already held at a limit of 30.
TEST(Levels, DifficultyRisesWithEachLevel) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    struct Expect {
        int level, maxKind, fishLimit, colour;
    };
    const Expect table[] = {{1, 3, 11, 1},  {2, 4, 12, 2},  {3, 5, 13, 3}, {5, 7, 15, 5},
                            {6, 8, 16, 6},  {8, 8, 18, 8},  {9, 8, 19, 8}, {19, 8, 29, 8},
                            {20, 8, 30, 8}, {21, 8, 30, 8}, {30, 8, 30, 8}};
    for (const Expect& e : table) {
        // StartLevel moves up one level per call, so the table must be in ascending order; the
        // first row needs no call because StartSingle leaves the game at level 1.
        while (g.s.Level < e.level)
            StartLevel(g.f);
        EXPECT_EQ(g.s.MaxFishKind, e.maxKind) << e.level;
        EXPECT_EQ(g.s.FishLimit, e.fishLimit) << e.level;
        EXPECT_EQ(p.Colour, e.colour) << e.level;
        // The picture name is built from the colour with "R", because StartLevel turns the fish to
        // face right.
        EXPECT_EQ(p.ImageItem->Name(), "Fish" + std::to_string(e.colour) + "R") << e.level;
    }
}

TEST(Levels, StartLevelResetsSizeAndGrowthButKeepsScoreLivesAndProtection) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    // Every field is set away from its reset value so that each expectation below can tell a reset
    // from an unchanged value.
    p.SizeDivisor = 1;
    p.EatCount = 4;
    p.GrowCount = 2;
    p.Face(false);
    p.SpeedX = 3;
    p.X = 10;
    p.Eating = true;
    p.Score = 501;
    p.Lives = 4;
    p.Protected = true;
    g.s.FishCount = 7;
    g.s.RoundDone = true;
    StartLevel(g.f);
    EXPECT_EQ(g.s.Level, 2);
    EXPECT_EQ(p.SizeDivisor, 3);
    EXPECT_EQ(p.EatCount, 0);
    EXPECT_EQ(p.GrowCount, 0);
    EXPECT_TRUE(p.FacingRight);
    EXPECT_EQ(p.SpeedX, 0);
    EXPECT_FALSE(p.Eating);
    // The fish is centred at divisor 3: with the 60-pixel picture it is 20 wide, so X = 400 - 10 =
    // 390.
    EXPECT_EQ(p.X, 400 - Rounded(kFishW / 3.0 / 2));
    EXPECT_EQ(p.Score, 501);
    EXPECT_EQ(p.Lives, 4);
    EXPECT_TRUE(p.Protected);
    EXPECT_EQ(g.s.FishCount, 0);
    EXPECT_FALSE(g.s.RoundDone);
    // The new level opens with Timer2 running, the same pause that holds sprites until EndPause;
    // in single player there is no round intro.
    EXPECT_TRUE(g.f.Timer2.Enabled());
    EXPECT_FALSE(g.s.RoundIntro);
}

TEST(Levels, OldLevelFishGoWithoutTouchingTheCountAndHazardsWithIt) {
    SeaGame g;
    g.StartSingle();
    // The SpriteRef handle turns null once the sprite is freed, which the check at the end relies
    // on.
    SpriteRef<TFish> fish = AddFish(g.f, 4, 200, 1);
    AddHazard(g.f, 4, 300, 4);
    EXPECT_EQ(g.s.FishCount, 1);
    StartLevel(g.f);
    EXPECT_EQ(g.s.FishCount, 0); // reset by the level
    // Two fish of the new level counted meanwhile: the old fish going must not
    // take one of them off (from 0 the floor would hide it).
    g.s.FishCount = 2;
    // The fish only notices it belongs to an old level when it steps, and the level's pause blocks
    // steps until it is ended.
    g.EndPause();
    g.Step();
    EXPECT_EQ(g.s.FishTable[1].get(), nullptr);
    EXPECT_EQ(fish.get(), nullptr); // freed, not merely hidden
    EXPECT_EQ(g.s.FishCount, 2);
    // The hazard took itself off the count on its own, from 1 to 0.
    EXPECT_EQ(g.s.HazardCount, 0); // a hazard counts itself out
}

TEST(Levels, EnemyFishDivisorsByLevelAndKind) {
    SeaGame g;
    g.StartSingle();
    // For each kind, 120 draws are enough to see every possible divisor; the fish are killed and
    // then freed by the single Step before the set is returned.
    auto divisors = [&](uint8_t kind) {
        std::set<int> seen;
        for (int i = 0; i < 120; ++i) {
            TFish* f = AddFish(g.f, 0, 0, kind);
            seen.insert(f->SizeDivisor);
            // Spawn Y lies below the 63-pixel HUD band and keeps the whole fish above 580.
            EXPECT_GE(f->Y, 65);
            EXPECT_LT(f->Y, 580 - kFishH);
            // A fish enters on the side it swims away from: a positive speed starts left of the
            // screen, a negative one at X = 805.
            EXPECT_TRUE((f->Speed > 0 && f->X < 0) || (f->Speed < 0 && f->X == 805));
            f->Kill();
        }
        g.Step();
        return seen;
    };
    EXPECT_EQ(divisors(5), (std::set<int>{1, 2, 3, 4}));
    StartLevel(g.f);
    // At level 2 the smallest divisor for kind 5 is dropped; kinds 8 and 7 get their own ranges.
    EXPECT_EQ(divisors(5), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(divisors(8), (std::set<int>{1, 2}));
    EXPECT_EQ(divisors(7), (std::set<int>{2, 3}));
}

TEST(Levels, RandomKindsStayWithinTheLevelAndSpeedsWithinTheirRange) {
    SeaGame g;
    g.StartSingle();
    std::set<int> kinds;
    for (int i = 0; i < 200; ++i) {
        // Kind 0 means a random kind, limited to MaxFishKind (3 at level 1).
        TFish* f = AddFish(g.f, 0, 0, 0);
        kinds.insert(f->Kind);
        const int v = std::abs(f->Speed);
        // Kinds 1 to 3 may swim up to 9 pixels a step, the larger kinds only up to 6; no kind is
        // slower than 3.
        EXPECT_TRUE(v >= 3 && v <= (f->Kind <= 3 ? 9 : 6));
        f->Kill();
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3}));
}

TEST(Hazards, RandomKindsFavourThe4EffectsOverGrowthAndLives) {
    // With the fixed seed the counts are reproducible; the weights are 25 out of 108 for each of
    // kinds 3 to 6, 7 for kind 1 and 1 for kind 2, so 2160 draws give 500, 140 and 20.
    SeaGame g(7);
    g.StartSingle();
    std::map<int, int> count;
    const int n = 2160;
    for (int i = 0; i < n; ++i) {
        TObj* o = AddHazard(g.f, 0, 0, 0);
        ++count[o->Kind];
        o->Kill();
        // Killed hazards are freed now and then so that they do not pile up in the sprite tree.
        if (i % 100 == 0) g.Step();
    }
    // Expected 500 of each of kinds 3..6 in 2160, 140 of kind 1, 20 of kind 2.
    for (int k = 3; k <= 6; ++k) {
        // The band of ±80 around 500 is about four standard deviations wide.
        EXPECT_GT(count[k], 420) << k;
        EXPECT_LT(count[k], 580) << k;
    }
    EXPECT_GT(count[1], 95);
    EXPECT_LT(count[1], 190);
    EXPECT_GT(count[2], 5);
    EXPECT_LT(count[2], 45);
}

TEST(Removal, FishLeaveTheScreenAtTheirEdgeAndCountThemselvesOut) {
    SeaGame g;
    g.StartSingle();
    TFish* right = AddFish(g.f, 3, 200, 1);
    right->SizeDivisor = 2;
    // Moving right at 3 per step, X goes 799 to 802 (still kept) and then 805, which is past the
    // right edge.
    right->X = 799;
    TFish* left = AddFish(g.f, -3, 300, 1);
    left->SizeDivisor = 2;
    left->X = -30 + 1; // one step before -(60 div 2) - 2
    EXPECT_EQ(g.s.FishCount, 2);
    g.Step();
    EXPECT_EQ(right->X, 802);
    EXPECT_EQ(left->X, -32);
    // Both fish are still counted after the first step: 802 and -32 sit exactly on their edges.
    EXPECT_EQ(g.s.FishCount, 2);
    g.Step();
    EXPECT_EQ(g.s.FishCount, 0);
    EXPECT_EQ(g.s.FishTable[1].get(), nullptr);
    EXPECT_EQ(g.s.FishTable[2].get(), nullptr);
}

TEST(Removal, AnEatenFishShrinksToSixThenGoesAndTheLevelEndsIfTheGrowthIsComplete) {
    SeaGame g;
    TPlayer& p = g.StartSingle();
    TFish* fish = AddFish(g.f, -3, 300, 1);
    fish->SizeDivisor = 1;
    fish->BeingEaten = true;
    fish->EatenBy = 0;
    p.Eating = true;
    g.s.RoundDone = true;
    // The eaten fish's divisor goes up by one each step from 1 to 6, and it is placed at the
    // eater's mouth, the eater's X plus its drawn width.
    for (int div = 2; div <= 6; ++div) {
        g.Step();
        ASSERT_EQ(fish->SizeDivisor, div);
        EXPECT_EQ(fish->X, Rounded(p.X + double(p.Width) / p.SizeDivisor)); // at the mouth
    }
    // Although RoundDone is set, the level does not advance while the prey is still shrinking.
    EXPECT_EQ(g.s.Level, 1);
    g.Step();
    EXPECT_EQ(g.s.FishTable[1].get(), nullptr);
    EXPECT_EQ(g.s.FishCount, 0);
    EXPECT_FALSE(p.Eating);
    // This step frees the prey, clears the eater's Eating flag and starts level 2, because the
    // growth was already complete.
    EXPECT_EQ(g.s.Level, 2); // the next level starts once the prey is gone
}

TEST(Removal, AHazardMeetingTwoConditionsCountsTwiceButNeverBelowZero) {
    struct Case {
        int countBefore, countAfter;
    } cases[] = {{3, 1}, {1, 0}};
    for (const Case& c : cases) {
        SeaGame g;
        g.StartSingle();
        AddHazard(g.f, 3, 200, 4);
        // Wrong level and wrong scene each take one off the count: 3 becomes 1, while 1 stops at 0
        // instead of wrapping.
        g.s.HazardCount = c.countBefore; // others counted but gone
        ++g.s.Level;                     // wrong level
        g.f.Scene = "Options";           // and no longer in the game
        g.Step();
        EXPECT_EQ(g.s.HazardCount, c.countAfter) << c.countBefore;
    }
}

TEST(Tables, CountsPastTheSlotsNeverWriteOutsideTheTables) {
    SeaGame g;
    g.StartSingle();
    for (int i = 0; i < 30; ++i)
        AddFish(g.f, 3, 100, 1);
    for (int i = 0; i < 5; ++i)
        AddHazard(g.f, 3, 100, 4);
    // There are 30 fish slots and 5 hazard slots, indexed from 1, so these are the last of each.
    TFish* last = g.s.FishTable[30].get();
    TObj* lastHazard = g.s.HazardTable[5].get();
    // Spawn messages are not checked against the slots.
    TFish* extra = AddFish(g.f, 3, 100, 1);
    TObj* extraHazard = AddHazard(g.f, 3, 100, 4);
    EXPECT_EQ(g.s.FishCount, 31);
    EXPECT_EQ(g.s.HazardCount, 6);
    EXPECT_EQ(g.s.FishTable[30].get(), last);
    EXPECT_EQ(g.s.HazardTable[5].get(), lastHazard);
    // The extra fish is given slot 31 and is counted, but it is never written into the table.
    EXPECT_EQ(extra->Slot, 31u);
    (void)extraHazard;
    g.s.FishCount = 255;
    AddFish(g.f, 3, 100, 1);
    // A count already at 255 is not increased, so the byte cannot wrap to 0.
    EXPECT_EQ(g.s.FishCount, 255);
    // A slot-less fish can still swallow the player: it is held by its handle.
    TPlayer& p = *g.s.LocalFish();
    p.BeingEaten = true;
    p.EaterFish = extra;
    p.EatenBy = int32_t(extra->Slot);
    g.Step();
    // One swallowing step takes the player from divisor 3 to 4, which shows that the eater was
    // reached through EaterFish.
    EXPECT_EQ(p.SizeDivisor, 4);
}

TEST(Spawning, FishUpToTheLimitHazardsUpToFiveAndNothingWhileParalysed) {
    SeaGame g(3);
    g.StartSingle();
    // Protection keeps the player from being eaten, so the counts change only through spawning.
    g.s.LocalFish()->Protected = true; // keep the player out of the way
    g.s.FishLimit = 4;
    for (int i = 0; i < 3000; ++i) {
        SpawnSeaLife(g.f);
        ASSERT_LE(g.s.FishCount, 4);
        ASSERT_LE(g.s.HazardCount, 5);
    }
    EXPECT_EQ(g.s.FishCount, 4);
    EXPECT_EQ(g.s.HazardCount, 5);

    const int sprites = g.f.SpriteRoot().ChildCount();
    // The counts are zeroed so that only Timer1 (paralysis) or Timer2 (pause) can be what stops
    // spawning.
    g.s.FishCount = 0;
    g.s.HazardCount = 0;
    g.f.Timer1.SetEnabled(true);
    for (int i = 0; i < 2000; ++i)
        SpawnSeaLife(g.f);
    EXPECT_EQ(g.f.SpriteRoot().ChildCount(), sprites) << "no fish, hazard or bubble while paralysed";
    g.f.Timer1.SetEnabled(false);
    g.f.Timer2.SetEnabled(true);
    for (int i = 0; i < 2000; ++i)
        SpawnSeaLife(g.f);
    EXPECT_EQ(g.f.SpriteRoot().ChildCount(), sprites);
}

TEST(Spawning, OnlyTheMultiplayerHostSpawnsEnemiesAndAnnouncesThem) {
    for (bool host : {false, true}) {
        SeaGame g(5);
        RecordingLink& link = g.Record(host);
        g.s.SinglePlayer = false;
        g.s.Level = 1;
        g.s.FishLimit = 30;
        g.f.Scene = "Game";
        int bubbles = 0;
        for (int i = 0; i < 3000; ++i) {
            const int before = g.f.SpriteRoot().ChildCount();
            const int fish = g.s.FishCount, hazards = g.s.HazardCount;
            SpawnSeaLife(g.f);
            // Bubbles are the new sprites that the fish and hazard counts do not explain.
            bubbles +=
                g.f.SpriteRoot().ChildCount() - before - (g.s.FishCount - fish) - (g.s.HazardCount - hazards);
        }
        EXPECT_GT(bubbles, 0) << host;
        if (!host) {
            EXPECT_EQ(g.s.FishCount, 0);
            EXPECT_TRUE(link.games.empty());
            continue;
        }
        // The host announces every enemy it spawns: one FishSpawned or HazardSpawned message per
        // counted sprite.
        EXPECT_EQ(link.Count(msg::FishSpawned), g.s.FishCount);
        EXPECT_EQ(link.Count(msg::HazardSpawned), g.s.HazardCount);
        for (const GameMessage& m : link.games) {
            if (m.Kind != msg::FishSpawned) continue;
            EXPECT_GE(m.Argument, 1);
            EXPECT_LE(m.Argument, 8);
            // Argument carries the kind, Value16 the Y and Value32 the speed, which is never 0.
            EXPECT_NE(m.Value32, 0);
        }
        // The same message makes the same fish on the other side.
        TFish* mine = g.s.FishTable[1].get();
        const GameMessage& first = link.games[0];
        ASSERT_EQ(first.Kind, msg::FishSpawned);
        // A different seed on the receiving side shows that the fish comes from the message alone
        // and not from that side's random draws.
        SeaGame other(9);
        other.s.SinglePlayer = false;
        other.s.Level = 1;
        TFish* copy = AddFish(other.f, first.Value32, uint16_t(first.Value16), first.Argument);
        EXPECT_EQ(copy->Kind, mine->Kind);
        EXPECT_EQ(copy->Y, mine->Y);
        EXPECT_EQ(copy->Speed, mine->Speed);
    }
}

TEST(Rounds, EndRoundStartsTheNextRoundOrShowsTheResults) {
    SeaGame g;
    RecordingLink& link = g.Record();
    g.s.SinglePlayer = false;
    TPlayer& me = g.AddPlayer(0);
    TPlayer& other = g.AddPlayer(1);
    g.s.LocalIndex = 0;
    CreateHud(g.f, true);
    g.f.Scene = "Game";
    StartLevel(g.f);
    // A multiplayer level starts with a round intro, and each fish starts at divisor 7.
    EXPECT_TRUE(g.s.RoundIntro);
    // Each next fish starts 10 pixels up and left.
    EXPECT_EQ(other.X, me.X - 10);
    EXPECT_EQ(other.Y, me.Y - 10);
    EXPECT_EQ(me.SizeDivisor, 7);
    g.s.RoundsLeft = 2;
    me.Score = 121 ^ 1;
    // With two rounds left, ending a round counts a win for the local fish, starts level 2 and
    // sends RoundWon carrying the argument.
    EndRound(g.f, 5);
    EXPECT_EQ(g.s.RoundsLeft, 1);
    EXPECT_EQ(me.RoundsWon, 1);
    EXPECT_EQ(g.s.Level, 2);
    ASSERT_EQ(link.Count(msg::RoundWon), 1);
    EXPECT_EQ(link.games.back().Argument, 5);
    EXPECT_FALSE(g.s.ResultsTable->Visible);

    // When the last round ends, the level stays the same, the results table and the pause come up,
    // and the scores are asked for once before RoundOver is sent.
    EndRound(g.f, 5); // the last round
    EXPECT_EQ(g.s.Level, 2);
    EXPECT_EQ(me.RoundsWon, 2);
    EXPECT_EQ(g.s.RoundWinner, 0);
    EXPECT_EQ(g.s.BestPlayer, 0);
    EXPECT_EQ(g.s.BestScore, 121);
    EXPECT_TRUE(g.s.ResultsTable->Visible);
    EXPECT_TRUE(g.f.Timer2.Enabled());
    EXPECT_EQ(link.Count(msg::AskScores), 1);
    ASSERT_EQ(link.games.back().Kind, msg::RoundOver);
    EXPECT_EQ(link.games.back().Argument, 5);

    // The results are up: the game is over, and nothing ends another round.
    const std::size_t sent = link.games.size();
    // Once the results are showing, a further EndRound with any argument sends nothing and counts
    // no win.
    EndRound(g.f, 5);
    EndRound(g.f, 1);
    EXPECT_EQ(link.games.size(), sent);
    EXPECT_EQ(me.RoundsWon, 2);

    // The host ends a new game: results whatever is left, the round nobody's.
    ResetRounds(g.s);
    g.s.RoundsLeft = 3;
    // After ResetRounds, argument 1 shows the results even with rounds left; RoundWinner 255 means
    // no player won, and the level goes out in Value16.
    EndRound(g.f, 1);
    EXPECT_EQ(g.s.RoundWinner, 255);
    EXPECT_EQ(me.RoundsWon, 2);
    EXPECT_EQ(link.games.back().Argument, 1);
    EXPECT_EQ(link.games.back().Value16, g.s.Level);
}

TEST(Bubbles, SwayAroundTheirHomeRiseAndBurstAtTheBand) {
    SeaGame g;
    g.StartSingle();
    auto* b = Spawn<TPuzir>(&g.f.SpriteRoot());
    // HomeX is the centre of the sway, and Wobble is how far the bubble may move to either side.
    b->X = b->HomeX = 100;
    b->Wobble = 3;
    b->Rise = 2;
    int lo = 100, hi = 100, steps = 0;
    SpriteRef<TPuzir> ref = b;
    while (ref && steps < 1000) {
        const int y = ref->Y;
        g.Step();
        ++steps;
        if (!ref) break;
        lo = std::min(lo, ref->X);
        hi = std::max(hi, ref->X);
        EXPECT_EQ(ref->Y, y - 2);
    }
    EXPECT_EQ(lo, 97);
    EXPECT_EQ(hi, 103);
    // The bubble starts at Y 540 and rises 2 per step, so it reaches 90 after 225 steps.
    EXPECT_EQ(steps, (540 - 90) / 2); // burst on the step that reaches y = 90

    SpriteRef<TPuzir> old = Spawn<TPuzir>(&g.f.SpriteRoot());
    g.Step();
    ASSERT_TRUE(old);
    StartLevel(g.f);
    // The new level's pause keeps the old bubble from stepping, so it survives until EndPause.
    g.Step(); // held by the intro
    ASSERT_TRUE(old);
    g.EndPause();
    g.Step();
    EXPECT_FALSE(old) << "a bubble goes with its level";
}

TEST(Seaweed, SwaysOnMultiplesOfItsDelayTwiceInARowAtTheWrap) {
    SeaGame g;
    g.StartSingle();
    TFon* fon = g.s.Background.get();
    ASSERT_NE(fon, nullptr);
    TVodorosl* weed = fon->Seaweed[0].get();
    ASSERT_NE(weed, nullptr);
    EXPECT_EQ(weed->FrameCount, 4);
    for (int delay : {5, 7}) {
        weed->FrameDelay = uint8_t(delay);
        std::vector<int> advancedOn;
        // The frame counter runs 1 to 255 and then wraps to 0 at frame 256, with one frame more
        // after the wrap.
        for (int frame = 1; frame <= 256 + 1; ++frame) {
            const int before = weed->FramePos;
            const int counter = frame % 256;
            g.Step(counter);
            if (weed->FramePos != before) advancedOn.push_back(counter);
        }
        ASSERT_FALSE(advancedOn.empty());
        EXPECT_EQ(advancedOn.front(), delay);
        // With delay 5 the seaweed advances at 255 and again at 0; with delay 7 it advances at 252
        // and then at 0, because 0 is a multiple of every delay.
        EXPECT_EQ(advancedOn[advancedOn.size() - 2], 255 / delay * delay);
        EXPECT_EQ(advancedOn.back(), 0);
    }
    // While the pause is on, even counter 0 does not advance the frame.
    g.f.Timer2.SetEnabled(true);
    const int pos = weed->FramePos;
    g.Step(0);
    EXPECT_EQ(weed->FramePos, pos);
}

TEST(Backgrounds, VariantsPlaceTheirSeaweedAndDieWithTheBackground) {
    struct Weeds {
        int variant;
        const char* picture;
        const char* first;
        int x, y;
    } table[] = {{0, "FonGame1", "Vodorosl1", -8, 437},
                 {1, "FonGame2", "Vodorosl1", 159, 432},
                 {2, "FonGame1", "Vodorosl3", 10, 371}};
    for (const Weeds& w : table) {
        SeaGame g;
        g.s.BackgroundVariant = uint8_t(w.variant);
        ReplaceBackground(g.f, "Game");
        TFon* fon = g.s.Background.get();
        EXPECT_EQ(fon->ImageItem->Name(), w.picture);
        // A Z of -10 keeps the background behind the other sprites.
        EXPECT_EQ(fon->Z(), -10);
        TVodorosl* first = fon->Seaweed[0].get();
        EXPECT_EQ(first->ImageItem->Name(), w.first);
        EXPECT_EQ(first->X, w.x);
        EXPECT_EQ(first->Y, w.y);
        EXPECT_GE(first->FrameDelay, 5);
        EXPECT_LE(first->FrameDelay, 9);
        // The handles are copied first, so they can still be checked after the new background
        // replaces the old seaweed list.
        const auto weeds = fon->Seaweed;
        ReplaceBackground(g.f, "FonMenu");
        // The old seaweed is freed on the next step, not at the moment of replacement.
        g.Step();
        for (const auto& weed : weeds)
            EXPECT_FALSE(weed);
        EXPECT_EQ(g.s.Background->ImageItem->Name(), "FonMenu");
    }
    // A variant from a damaged message cannot pick seaweed from outside the table.
    SeaGame bad;
    // An out-of-range variant falls back to variant 0, with FonGame1 and the first seaweed at X =
    // -8.
    bad.s.BackgroundVariant = 7;
    ReplaceBackground(bad.f, "Game");
    EXPECT_EQ(bad.s.Background->ImageItem->Name(), "FonGame1");
    EXPECT_EQ(bad.s.Background->Seaweed[0]->X, -8);
    // The session host draws the variant for everybody.
    SeaGame g(11);
    // Only the host picks the variant at random; 30 draws with seed 11 reach all three.
    g.Record(true);
    std::set<int> drawn;
    for (int i = 0; i < 30; ++i) {
        ReplaceBackground(g.f, "Game");
        drawn.insert(g.s.BackgroundVariant);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

} // namespace
} // namespace vv::test
