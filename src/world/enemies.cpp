/*
 * Enemy fish (TFish) and hazards (TObj) cross the sea horizontally, entering at x = -(width) - 5
 * or 805. Each constructor draws any kind, speed or height it was given as 0, and in multiplayer
 * the host announces the drawn spawn. Each Step first drops the sprite once the scene leaves the
 * game or the level changes. A swallowed sprite then shrinks beside its eater until removed; any
 * other sprite checks hits, swims and moves. Collide uses InPlayersMouth to decide a swallow: fish
 * give points and growth, hazards an effect by kind. After a swallowed sprite is removed,
 * FinishIfDone starts the next level or ends the round if the growth completed.
 */
#include "world/enemies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "net/game_message.h"
#include "ui/scenes.h"
#include "world/hud.h"
#include "world/player.h"
#include "world/rules.h"
#include "world/sea_math.h"

namespace vv {

namespace {

// Y of a sprite entering at a random height: [65, 580 - pattern height).
int32_t RandomEntryY(SeaContext& sea, int patternHeight) {
    // Example: a pattern 100 high gives span 415, so Y falls in [65, 480); when the pattern is 515
    // or more high, span is not positive and Y is 65.
    const int span = 580 - patternHeight - 65;
    return 65 + (span > 0 ? sea.RandomBelow(span) : 0);
}

// Both kinds swim and animate alike: the last pattern is never a swim frame.
void AdvanceSwim(int32_t& moveTicks, int32_t& swimFrame, int32_t& framePos, int patternCount) {
    // A new frame comes every 5 ticks. With 5 patterns, frames run 0, 1, 2, 3, then wrap to 0.
    ++moveTicks;
    if (moveTicks % 5 == 0) {
        if (swimFrame < patternCount - 2)
            ++swimFrame;
        else
            swimFrame = 0;
    }
    framePos = swimFrame;
}

// Near enough and in the player's mouth (sizes at their divisors; the
// vertical reach is half the heights here).
bool InPlayersMouth(const TPlayer& p, double x, double y, double w, double h) {
    // The player's drawn size is its width and height divided by SizeDivisor; the target's size
    // comes in already divided.
    const double wp = double(p.Width) / p.SizeDivisor, hp = double(p.Height) / p.SizeDivisor;
    const double cxp = p.X + wp / 2, cyp = p.Y + hp / 2;
    const double cx = x + w / 2, cy = y + h / 2;
    // Near means the two boxes overlap on both axes: the centres are closer than half the summed
    // sizes.
    const bool near = (wp + w) / 2 > std::abs(cxp - cx) && (hp + h) / 2 > std::abs(cyp - cy);
    // Mouth means the target's centre is at or beyond the front edge. Example: a right-facing
    // player at X=100 with wp=60 needs cx >= 160.
    const bool mouth = (p.FacingRight && cx >= p.X + wp) || (p.FacingLeft && cx <= p.X);
    return near && mouth;
}

// The multiplayer swallowing sounds, by the eater's divisor.
void PlayMultiplayerHam(SeaContext& sea, int divisor) {
    // Divisors 1 and 8 or more play no sound.
    if (divisor == 2)
        sea.PlaySound("Ham3");
    else if (divisor == 3 || divisor == 4)
        sea.PlaySound("Ham2");
    else if (divisor >= 5 && divisor <= 7)
        sea.PlaySound("Ham1");
}

// The level or round ends once the sprite that completed the growth is gone.
void FinishIfDone(SeaContext& sea) {
    if (!sea.Sea().RoundDone) return;
    if (sea.Sea().SinglePlayer)
        StartLevel(sea);
    else
        EndRound(sea, round_over::WonBySender);
}

} // namespace

// ---------------------------------------------------------------- enemy fish

TFish::TFish(TSprite* parent, int32_t speed, int32_t y, uint8_t kind) : SeaSprite(parent) {
    SeaContext& sea = Sea();
    SeaState& s = State();
    if (kind != 0)
        Kind = kind;
    else
        Kind = uint8_t(s.SinglePlayer ? sea.RandomRange(1, std::max<int>(1, s.MaxFishKind))
                                      : sea.RandomRange(1, 8));
    // The picture name is "Fish" plus the kind and "R" or "L"; the "R" picture is loaded first
    // because Width and Height are read from it below.
    const std::string name = "Fish" + std::to_string(Kind);
    UseGamePicture(name + "R");
    // Starting past the last swim frame makes the first advance, at tick 5, wrap to frame 0.
    SwimFrame = ImageItem->PatternCount();
    SetZ(5);
    // Step compares SpawnLevel with the current level to drop fish left over from an earlier
    // level.
    SpawnLevel = s.Level;
    Slot = s.FishCount;

    // A larger divisor draws a smaller fish. Multiplayer fish are always drawn at 8 or 9;
    // single-player ranges depend on the level and the kind.
    if (!s.SinglePlayer)
        SizeDivisor = uint8_t(sea.RandomRange(8, 9));
    else if (s.Level == 1)
        SizeDivisor = uint8_t(sea.RandomRange(1, 4));
    else if (Kind == 8)
        SizeDivisor = uint8_t(sea.RandomRange(1, 2));
    else if (Kind == 7)
        SizeDivisor = uint8_t(sea.RandomRange(2, 3));
    else
        SizeDivisor = uint8_t(sea.RandomRange(1, 3));

    // A given speed comes with its height and is not announced again; its sign picks the side it
    // enters from.
    if (speed != 0) {
        if (speed > 0) {
            X = -(Width / SizeDivisor) - 5;
        } else {
            X = 805;
            UseGamePicture(name + "L");
        }
        Speed = speed;
        // The height passes through uint16_t, so only its low 16 bits count: -1 becomes 65535.
        Y = int32_t(uint16_t(y));
        return;
    }
    // Kinds 1 to 3 may be drawn faster than the others.
    const int v = Kind <= 3 ? sea.RandomRange(3, 9) : sea.RandomRange(3, 6);
    if (sea.RandomBelow(2) == 0) {
        X = -Rounded(double(Width) / SizeDivisor) - 5;
        Speed = v;
    } else {
        X = 805;
        Speed = -v;
        UseGamePicture(name + "L");
    }
    Y = RandomEntryY(sea, ImageItem->Height());
    // Only drawn spawns are announced, and only by the session host.
    if (!s.SinglePlayer && sea.SessionHost()) SendFishSpawned(sea, Kind, Y, Speed);
}

void TFish::Render() {
    if (!ImageItem || !Engine()) return;
    // Scaled down by the divisor. While Eating, pattern 4 replaces the swim frame.
    const TRect r{X, Y, X + ImageItem->Width() / SizeDivisor, Y + ImageItem->Height() / SizeDivisor};
    ImageItem->StretchDraw(Engine()->Surface, r, Eating ? 4 : FramePos);
}

void TFish::Step(int /*moveCount*/) {
    SeaContext& sea = Sea();
    SeaState& s = State();
    const SceneId scene = sea.SceneOnShow();
    // Leaving the game scenes or a level change kills the fish without RemoveFishWithCount.
    if ((scene != SceneId::Game && scene != SceneId::ExitGame) || s.Level != SpawnLevel) {
        Kill();
        return;
    }
    if (sea.TimerRunning(SeaTimer::Pause) || !SeaLive()) return;
    // Eating stays set only while the local fish is itself being eaten.
    if (const TPlayer* local = s.LocalFish(); !local || !local->BeingEaten) Eating = false;

    // Each step raises the divisor by one and pins the fish at the eater's front edge, centred
    // vertically on it. Example: swallowed at divisor 2, it shrinks over 4 steps; on the next step
    // it is removed, the eater stops eating, and FinishIfDone runs.
    if (BeingEaten) {
        TPlayer* e = s.PlayerFishAt(EatenBy);
        if (SizeDivisor < 6) {
            ++SizeDivisor;
            if (e && e->SizeDivisor > 0) {
                X = e->FacingRight ? Rounded(e->X + double(e->Width) / e->SizeDivisor)
                                   : Rounded(e->X - double(Width) / SizeDivisor);
                Y = Rounded(double(e->Height) / e->SizeDivisor / 2 + e->Y - double(Height) / SizeDivisor / 2);
            }
            return;
        }
        RemoveFishWithCount(sea, *this);
        if (e) e->Eating = false;
        FinishIfDone(sea);
        return;
    }
    CheckHits();
    // A fish killed during CheckHits must not swim on.
    if (IsDead()) return;
    // Paralysed fish still collide but neither swim nor animate.
    if (sea.TimerRunning(SeaTimer::Paralysis)) return;
    AdvanceSwim(MoveTicks, SwimFrame, FramePos, ImageItem->PatternCount());
    // Moves until past the far edge (X <= -(width) - 2 going left, X >= 802 going right), then is
    // removed with the count.
    if ((Speed < 0 && X > -(Width / SizeDivisor) - 2) || (Speed > 0 && X < 802))
        X += Speed;
    else
        RemoveFishWithCount(sea, *this);
}

void TFish::Collide(TSprite* other, bool& /*stop*/) {
    auto* p = dynamic_cast<TPlayer*>(other);
    // Skips anything but a player fish, a player at divisor 0, or a fish already being swallowed.
    if (!p || p->SizeDivisor == 0 || BeingEaten) return;
    SeaContext& sea = Sea();
    SeaState& s = State();
    if (!InPlayersMouth(*p, X, Y, double(Width) / SizeDivisor, double(Height) / SizeDivisor)) return;
    if (s.SinglePlayer) {
        // A smaller divisor means a bigger fish. If the player's Colour is at least the fish's
        // kind, an equal size is enough; otherwise the player must be strictly bigger. Example: a
        // player at divisor 2 with colour 3 cannot eat a kind-5 fish at divisor 2, but can eat one
        // at divisor 3.
        const bool smallEnough =
            p->Colour >= Kind ? p->SizeDivisor <= SizeDivisor : p->SizeDivisor < SizeDivisor;
        if (!smallEnough) return;
        // Bigger prey pays more: divisor 1 gives 20, 2 gives 15, 3 gives 10, 4 gives 5.
        static constexpr int kPoints[] = {0, 20, 15, 10, 5};
        if (SizeDivisor >= 1 && SizeDivisor <= 4) AddScore(*p, kPoints[SizeDivisor]);
        p->Eating = true;
        if (p->SizeDivisor == 1)
            sea.PlaySound("Ham3");
        else if (p->SizeDivisor == 2)
            sea.PlaySound("Ham2");
        else if (p->SizeDivisor == 3)
            sea.PlaySound("Ham1");
        GrowByPrey(sea, *p, 1, false);
        BeingEaten = true;
        EatenBy = p->PlayerIndex;
        return;
    }
    // In multiplayer any player swallows any fish for 10 points; growth is applied only for the
    // local fish.
    AddScore(*p, 10);
    p->Eating = true;
    PlayMultiplayerHam(sea, p->SizeDivisor);
    if (p->IsLocal()) GrowByPrey(sea, *p, 4, true);
    BeingEaten = true;
    EatenBy = p->PlayerIndex;
}

// ---------------------------------------------------------------- hazards

TObj::TObj(TSprite* parent, int32_t speed, int32_t y, uint8_t kind) : SeaSprite(parent) {
    SeaContext& sea = Sea();
    SeaState& s = State();
    if (kind != 0) {
        Kind = kind;
    } else {
        // Kinds 1 and 2 (growth, a life) are drawn again, a life twice: rare gifts.
        const int r = sea.RandomBelow(6);
        Kind = uint8_t(r + 1);
        if (r == 0 || r == 1) {
            Kind = uint8_t(sea.RandomRange(1, 6));
            if (Kind == 2) Kind = uint8_t(sea.RandomRange(1, 6));
        }
    }
    UseGamePicture("Obj" + std::to_string(Kind));
    SwimFrame = ImageItem->PatternCount();
    SizeDivisor = 1;
    SetZ(5);
    SpawnLevel = s.Level;
    // Hazards keep divisor 1, so the entry X uses the full width.
    if (speed != 0) {
        X = speed > 0 ? -Width - 5 : 805;
        Speed = speed;
        Y = int32_t(uint16_t(y));
        return;
    }
    const int v = sea.RandomRange(3, 9);
    if (sea.RandomBelow(2) == 0) {
        X = -Width - 5;
        Speed = v;
    } else {
        X = 805;
        Speed = -v;
    }
    Y = RandomEntryY(sea, ImageItem->Height());
    if (!s.SinglePlayer && sea.SessionHost()) SendHazardSpawned(sea, Kind, Y, Speed);
}

void TObj::Render() {
    if (!ImageItem || !Engine()) return;
    const TRect r{X, Y, X + ImageItem->Width() / SizeDivisor, Y + ImageItem->Height() / SizeDivisor};
    ImageItem->StretchDraw(Engine()->Surface, r, FramePos);
}

void TObj::Step(int /*moveCount*/) {
    SeaContext& sea = Sea();
    SeaState& s = State();
    const SceneId scene = sea.SceneOnShow();
    const bool pause = sea.TimerRunning(SeaTimer::Pause);
    // Each condition removes on its own, so two at once lower the count twice
    // (never below 0).
    bool removed = false;
    if (pause && !s.SinglePlayer && scene == SceneId::Game && !s.PauseFlag) {
        RemoveHazardWithCount(sea, *this);
        removed = true;
    }
    if (scene != SceneId::Game && scene != SceneId::ExitGame) {
        RemoveHazardWithCount(sea, *this);
        removed = true;
    }
    if (s.Level != SpawnLevel) {
        RemoveHazardWithCount(sea, *this);
        removed = true;
    }
    // A running pause stops the hazard even when nothing removed it.
    if (removed || pause || !SeaLive()) return;

    // The same swallow-and-shrink sequence as TFish::Step, pinned at the eater's mouth.
    if (Taken) {
        TPlayer* e = s.PlayerFishAt(EatenBy);
        if (SizeDivisor < 6) {
            ++SizeDivisor;
            if (e && e->SizeDivisor > 0) {
                X = e->FacingRight ? e->X + Rounded(double(e->Width) / e->SizeDivisor)
                                   : e->X - Rounded(double(Width) / SizeDivisor);
                Y = e->Y + Rounded(double(e->Height) / e->SizeDivisor / 2 - double(Height) / SizeDivisor / 2);
            }
            return;
        }
        RemoveHazardWithCount(sea, *this);
        if (e) e->Eating = false;
        FinishIfDone(sea);
        return;
    }
    CheckHits();
    if (IsDead()) return;
    if (sea.TimerRunning(SeaTimer::Paralysis)) return;
    AdvanceSwim(MoveTicks, SwimFrame, FramePos, ImageItem->PatternCount());
    if ((Speed < 0 && X > -(Width / SizeDivisor) - 2) || (Speed > 0 && X < 802))
        X += Speed;
    else
        RemoveHazardWithCount(sea, *this);
}

void TObj::Collide(TSprite* other, bool& /*stop*/) {
    auto* p = dynamic_cast<TPlayer*>(other);
    // Any player may take a hazard, whatever its size.
    if (!p || Taken || p->SizeDivisor == 0) return;
    if (!InPlayersMouth(*p, X, Y, double(Width) / SizeDivisor, double(Height) / SizeDivisor)) return;
    EatenBy = p->PlayerIndex;
    // An unprotected taker has its StateTicks reset to 0.
    if (!p->Protected) p->StateTicks = 0;
    // The effect runs only when the taker is the local fish.
    if (p->IsLocal()) ApplyEffect(*p);
    p->Eating = true;
    PlayMultiplayerHam(Sea(), p->SizeDivisor);
    Taken = true;
}

void TObj::ApplyEffect(TPlayer& p) {
    SeaContext& sea = Sea();
    SeaState& s = State();
    // Kind 3 paralyses the enemies and tells the others; kind 5 paralyses the taker; kinds 4 and 6
    // add or take 50 points. Any other kind does nothing.
    switch (Kind) {
    case 1:
        GrowByHazard(sea, p);
        break;
    case 2:
        // Lives never go above 3 this way.
        if (p.Lives < 3) ++p.Lives;
        break;
    case 3:
        if (TBonus* b = s.BonusIcon.get()) b->ShowPicture("MParalich");
        SendParalysisAll(sea);
        sea.SetTimerRunning(SeaTimer::Paralysis, true);
        break;
    case 4:
        AddScore(p, 50);
        break;
    case 5:
        if (TBonus* b = s.BonusIcon.get()) b->ShowPicture("Paralich");
        SendParalysisSelf(sea);
        p.Paralysed = true;
        break;
    case 6:
        AddScore(p, -50);
        sea.PlaySound("Aaaa");
        break;
    default:
        break;
    }
}

} // namespace vv
