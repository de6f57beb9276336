// The sprite side of the other players' messages.

#include <gtest/gtest.h>

#include "support/sea_fixture.h"
#include "world/sea_messages.h"

namespace vv::test {
namespace {

struct Session {
    SeaGame g;
    TPlayer* me = nullptr;
    TPlayer* other = nullptr;
    Session() {
        g.Record();
        me = AddSessionPlayer(g.f, 0, 100);
        other = AddSessionPlayer(g.f, 1, 200);
        g.s.LocalIndex = 0;
        g.f.Scene = "Game";
    }
};

TEST(SessionPlayers, FishByIndexAndNoneOutsideTheTable) {
    Session t;
    EXPECT_FALSE(t.g.s.SinglePlayer);
    EXPECT_EQ(t.other->PlayerIndex, 1);
    EXPECT_EQ(t.other->PlayerId, 200u);
    EXPECT_EQ(t.other->SizeDivisor, 7);
    EXPECT_GE(t.other->Colour, 1);
    EXPECT_LE(t.other->Colour, 3);
    EXPECT_EQ(AddSessionPlayer(t.g.f, 6, 1), nullptr);
    EXPECT_EQ(AddSessionPlayer(t.g.f, -1, 1), nullptr);
    // Messages for an index without a fish change nothing.
    ApplyPosition(t.g.f, 4, 10, 10);
    ApplyFishGrew(t.g.f, 5, 3);
    ApplyParalysisSelf(t.g.f, 200);
    ApplyFishEaten(t.g.f, 9, 0);
    EXPECT_TRUE(t.me->BeingEaten);
}

TEST(Positions, PlaceTheMirrorFishTurnItAndShowIt) {
    Session t;
    TPlayer& f = *t.other;
    f.Shown = false;
    f.LobbyState = 2;
    t.g.EndPause();
    const struct {
        uint16_t x, y;
        int32_t expectX;
        bool facingRight;
    } steps[] = {
        {300, 200, 300, true}, // the first position faces as the fish did
        {300, 220, 300, true}, // same X: only Y moves
        {0, 220, 1, false},    // X 0 is kept on the screen at 1
        {791, 220, 791, true}, // at the right edge as its own screen rounds it: where it is
        {795, 220, 791, true}, // past any place its sender allows: the whole fish stays on the screen
        {500, 100, 500, false},
    };
    for (const auto& s : steps) {
        ApplyPosition(t.g.f, 1, s.x, s.y);
        // Shown from the fish's next step on, once the track has settled.
        t.g.h.clock().Advance(1000);
        t.g.Step();
        EXPECT_EQ(f.X, s.expectX) << s.x;
        EXPECT_EQ(f.Y, s.y) << s.x;
        EXPECT_EQ(f.FacingRight, s.facingRight) << s.x;
        EXPECT_EQ(f.ImageItem->Name(),
                  std::string("Fish") + std::to_string(f.Colour) + (s.facingRight ? "R" : "L"));
        EXPECT_TRUE(f.Shown);
    }
    t.g.f.Timer2.SetEnabled(true);
    ApplyPosition(t.g.f, 1, 10, 10);
    t.g.h.clock().Advance(1000);
    t.g.Step();
    EXPECT_EQ(f.X, 500);
}

TEST(Positions, WhatIsDrawnIsWhatCanBeBitten) {
    Session t;
    TPlayer& me = *t.me;
    TPlayer& other = *t.other;
    me.LobbyState = other.LobbyState = 2;
    me.Shown = other.Shown = true;
    t.g.EndPause();
    ApplyPosition(t.g.f, 1, 300, 300);
    t.g.Step();
    ASSERT_EQ(other.X, 300);
    // A late position puts it 100 px on: it slides there over a few frames,
    // and meanwhile it is bitten where it is drawn, not where it is going.
    t.g.h.clock().Advance(16);
    ApplyPosition(t.g.f, 1, 400, 300);
    t.g.h.clock().Advance(16);
    t.g.Step();
    EXPECT_GT(other.X, 300);
    EXPECT_LT(other.X, 400);
    me.SizeDivisor = 3;
    me.X = other.X;
    me.Y = other.Y;
    bool stop = false;
    me.Collide(&other, stop);
    EXPECT_TRUE(other.BeingEaten);
}

TEST(Growth, MessagesSetTheSendersSizeAndStarsOnlyForDivisors2To6) {
    Session t;
    TPlayer& f = *t.other;
    f.StarTag = "**";
    for (uint8_t bad : {1, 7, 0, 200}) {
        ApplyFishGrew(t.g.f, 1, bad);
        EXPECT_EQ(f.SizeDivisor, 7);
    }
    ApplyFishGrew(t.g.f, 1, 4);
    EXPECT_EQ(f.SizeDivisor, 4);
    EXPECT_EQ(f.StarTag, "***");
    EXPECT_EQ(f.GrowCount, 1);
    // Growth belongs to its round: one from another round (late, or from a
    // round this machine has not begun) changes nothing; an older peer's 0
    // means this one.
    t.g.s.Level = 3;
    ApplyFishGrew(t.g.f, 1, 3, 2);
    ApplyFishGrew(t.g.f, 1, 3, 4);
    EXPECT_EQ(f.SizeDivisor, 4);
    EXPECT_EQ(f.GrowCount, 1);
    ApplyFishGrew(t.g.f, 1, 3, 3);
    ApplyFishGrew(t.g.f, 1, 2, 0);
    EXPECT_EQ(f.GrowCount, 3);
    // Growth past the full size is no round's end here: the grower's own
    // machine ends the round and says so.
    f.GrowCount = 5;
    ApplyFishGrew(t.g.f, 1, 2, 3);
    EXPECT_EQ(f.GrowCount, 5);
    EXPECT_FALSE(t.g.s.RoundDone);
}

TEST(Paralysis, AllStartsTheWindowAndSelfStopsTheSender) {
    Session t;
    CreateHud(t.g.f, true);
    t.g.s.BonusIcon->ShowPicture("Paralich");
    ApplyParalysisAll(t.g.f);
    EXPECT_TRUE(t.g.f.Timer1.Enabled());
    EXPECT_EQ(t.g.s.BonusIcon->ImageItem->Name(), "MParalich");
    t.other->StateTicks = 40;
    t.other->Protected = true;
    ApplyParalysisSelf(t.g.f, 1);
    EXPECT_TRUE(t.other->Paralysed);
    EXPECT_EQ(t.other->StateTicks, 40); // a protected fish keeps its count
}

TEST(Eaten, TheOwnFishFollowsTheSendersMouthAndRespawns) {
    Session t;
    TPlayer& me = *t.me;
    TPlayer& other = *t.other;
    me.LobbyState = other.LobbyState = 2;
    me.Shown = true;
    me.SizeDivisor = 6;
    other.SizeDivisor = 3;
    other.X = 200;
    other.Y = 200;
    me.Paralysed = true;
    ApplyFishEaten(t.g.f, 1, 0);
    EXPECT_TRUE(other.Eating);
    EXPECT_TRUE(me.BeingEaten);
    EXPECT_TRUE(me.Protected);
    EXPECT_FALSE(me.Paralysed);
    EXPECT_EQ(me.SizeAtDeath, 6);
    t.g.Step();
    EXPECT_EQ(me.SizeDivisor, 7);
    EXPECT_EQ(me.X, 200 - Rounded(double(kFishW) / 7)); // the eater is not moving right
    // A second bite (repeated, or crossing the first) finds the fish taken.
    ApplyFishEaten(t.g.f, 1, 0);
    EXPECT_EQ(me.SizeAtDeath, 6);
    EXPECT_EQ(other.Frags, 1);
    t.g.Step();
    t.g.Step();
    EXPECT_FALSE(me.BeingEaten);
    EXPECT_EQ(me.SizeDivisor, 6);
    EXPECT_EQ(me.Lives, 10); // multiplayer never takes lives
    EXPECT_TRUE(me.Shown);
    EXPECT_FALSE(other.Eating);
    // The eater left the session meanwhile: nothing to follow, nothing read.
    ApplyFishEaten(t.g.f, 1, 0);
    other.Kill();
    t.g.Step();
    const int x = me.X;
    t.g.Step();
    EXPECT_EQ(me.X, x);
}

TEST(TearDown, LeavingTheGameClearsTheSeaForTheMenu) {
    SeaGame g;
    g.StartSingle();
    TearDownSea(g.f, 0);
    g.f.Scene = "Menu";
    g.Step();
    g.Draw();
    g.f.DXSpriteEngine1.Dead();
    EXPECT_EQ(g.s.LocalFish(), nullptr);
    EXPECT_FALSE(g.s.PreyIcon);
    EXPECT_FALSE(g.s.GrowthIcon);
    EXPECT_FALSE(g.s.LifesIcon);
    EXPECT_EQ(g.s.Background->ImageItem->Name(), "FonMenu");
    // Background, nothing else.
    EXPECT_EQ(g.f.SpriteRoot().ChildCount(), 1);
}

} // namespace
} // namespace vv::test
