#include "world/player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "net/game_message.h"
#include "ui/scenes.h"
#include "world/enemies.h"
#include "world/rules.h"
#include "world/scenery.h"
#include "world/sea_math.h"

namespace vv {

void AddScore(TPlayer& player, int32_t delta) {
    int64_t plain = int64_t(PlainScoreOf(player)) + delta;
    if (plain < 0) plain = 0;
    player.Score = int32_t(uint32_t(plain) ^ 1u);
}

TPlayer::TPlayer(TSprite* parent) : SeaSprite(parent) {
    SeaState& s = State();
    Colour = s.SinglePlayer ? 1 : uint8_t(Sea().RandomRange(1, 3));
    Face(true);
    SizeDivisor = s.SinglePlayer ? 3 : 7;
    Centre();
    SetZ(0);
    LastX = X;
    LastY = Y;
    SizeAtDeath = SizeDivisor;
    PlayerIndex = s.NextPlayerIndex;
    if (!s.SinglePlayer) PlayerName = Sea().SessionPlayerName(PlayerIndex).substr(0, 8);
    const int nameWidth = PlayerName.empty() ? 0 : Sea().NameTextWidth(PlayerName);
    NameOffset = int8_t((Width / SizeDivisor) / 2 - nameWidth / 2);
}

void TPlayer::Face(bool right) {
    UseGamePicture("Fish" + std::to_string(Colour) + (right ? "R" : "L"));
    FacingRight = right;
    FacingLeft = !right;
}

void TPlayer::Centre(int offset) {
    X = 400 - Rounded(double(Width) / SizeDivisor / 2 + offset);
    Y = 300 - Rounded(double(Height) / SizeDivisor / 2 + offset);
}

void TPlayer::Render() {
    if (!Shown || !SeaLive() || !ImageItem || !Engine()) return;
    int alpha = 255;
    if (Protected) alpha = (StateTicks % 16) < 8 ? 100 : 150;
    const int pattern = Eating ? 4 : FramePos;
    const TRect r{X, Y, X + ImageItem->Width() / SizeDivisor, Y + ImageItem->Height() / SizeDivisor};
    // A player's fish swims in light, so it is never taken for a wild fish of
    // its kind: gold for the player's own, as its name, pale red for others.
    if (!State().SinglePlayer) {
        const int w = r.Width(), h = r.Height();
        const int mx = std::max(12, w * 2 / 3), my = std::max(12, h);
        const TRect halo{r.Left - mx, r.Top - my, r.Right + mx, r.Bottom + my};
        const Rgb colour = IsLocal() ? Rgb{255, 215, 0} : Rgb{255, 120, 120};
        Light.Draw(Engine()->Surface, halo, colour, 170 * alpha / 255);
    }
    ImageItem->DrawAlpha(Engine()->Surface, r, pattern, alpha);
}

void TPlayer::Step(int /*moveCount*/) {
    SeaContext& sea = Sea();
    SeaState& s = State();
    const SceneId scene = sea.SceneOnShow();
    if ((scene == SceneId::Menu || scene == SceneId::MP || scene == SceneId::MP2) &&
        LobbyState == lobby_mark::InGame) {
        Kill();
        return;
    }
    if (!s.SinglePlayer && !IsLocal() && !BeingEaten && !Track.Empty()) FollowTrack();
    // A fish not taking part is parked below the screen.
    if (SeaLive() && LobbyState != lobby_mark::InGame && !s.SinglePlayer) Y = 650;
    if (sea.TimerRunning(SeaTimer::Pause) || !SeaLive()) return;

    if (Protected) {
        if (StateTicks <= 128) {
            ++StateTicks;
        } else {
            StateTicks = 0;
            Protected = false;
        }
    }
    if (BeingEaten) {
        Swallowing();
        return;
    }
    CheckHits();
    if (IsDead()) return;
    if (Paralysed) {
        if (StateTicks <= 128) {
            ++StateTicks;
        } else {
            StateTicks = 0;
            Paralysed = false;
        }
        return;
    }
    ++MoveTicks;
    // Behind the leave question the keys answer it, not the fish.
    if (IsLocal() && scene == SceneId::Game) Steer();
    if (!s.SinglePlayer && (X != LastX || Y != LastY)) {
        LastX = X;
        LastY = Y;
        if (IsLocal()) sea.SendPosition(uint16_t(X), uint16_t(Y));
    }
}

void TPlayer::FollowTrack() {
    const uint64_t now = Sea().NowMs();
    // Moved by this machine's own rules (swallowed, respawned): the track
    // starts again from there.
    if (X != TrackedX || Y != TrackedY) Track.Place(X, Y, now);
    const TrackPoint p = Track.At(now);
    // Kept inside the sea's width: a fish carried on past its last position
    // must not run off the edge. Its own screen rounds its place to the
    // pixel, so at the edge it may reach past 800 by a fraction: it is shown
    // there too, where its own screen has it.
    const double drawnWidth = SizeDivisor ? double(Width) / SizeDivisor : Width;
    X = std::clamp(Rounded(p.x), 1, std::max(1, Rounded(800.0 - drawnWidth)));
    Y = Rounded(p.y);
    TrackedX = X;
    TrackedY = Y;
}

void TPlayer::AdvanceSwim() {
    if (MoveTicks % 5 == 0) {
        if (SwimFrame < ImageItem->PatternCount() - 2)
            ++SwimFrame;
        else
            SwimFrame = 0;
    }
    FramePos = SwimFrame;
}

namespace {
void Drag(double& speed) {
    if (speed < 0)
        speed += 0.1;
    else if (speed > 0)
        speed -= 0.1;
}
} // namespace

void TPlayer::Steer() {
    SeaContext& sea = Sea();
    if (sea.InputHeld(kUp) || NudgeUp) {
        NudgeUp = false;
        LastUp = true;
        LastDown = false;
        if (SpeedY >= -7) SpeedY -= 0.3;
    } else if (sea.InputHeld(kDown) || NudgeDown) {
        NudgeDown = false;
        LastUp = false;
        LastDown = true;
        if (SpeedY <= 7) SpeedY += 0.3;
    } else {
        Drag(SpeedY);
    }
    // Outside the band a fish may only swim back towards the middle, so one
    // pushed out by growth is never stuck.
    const double y = Y + SpeedY;
    if (y > 63 && y < 600 - double(ImageItem->Height()) / SizeDivisor)
        Y = Rounded(y);
    else if ((Y < 300 && SpeedY > 0) || (Y > 300 && SpeedY < 0))
        Y = Rounded(y);

    if (sea.InputHeld(kRight) || NudgeRight) {
        NudgeRight = false;
        AdvanceSwim();
        if (SpeedX <= 7) SpeedX += 0.3;
        if (FacingLeft && SpeedX > 0) Face(true);
    } else if (sea.InputHeld(kLeft) || NudgeLeft) {
        NudgeLeft = false;
        AdvanceSwim();
        if (SpeedX >= -7) SpeedX -= 0.3;
        if (FacingRight && SpeedX < 0) Face(false);
    } else {
        if (!LastUp && !LastDown) FramePos = 0;
        Drag(SpeedX);
    }
    const double x = X + SpeedX;
    if (x > 0 && x < 800 - double(ImageItem->Width()) / SizeDivisor)
        X = Rounded(x);
    else if ((X < 400 && SpeedX > 0) || (X > 400 && SpeedX < 0))
        X = Rounded(x);
}

void TPlayer::Swallowing() {
    SeaContext& sea = Sea();
    SeaState& s = State();
    if (SizeDivisor < 8) {
        ++SizeDivisor;
        // Held at the eater's mouth; an eater that is gone leaves the fish where it is.
        bool movesRight = false;
        TImageSprite* eater = nullptr;
        int eaterDivisor = 1;
        if (s.SinglePlayer) {
            if (TFish* f = EaterFish.get()) {
                eater = f;
                movesRight = f->Speed > 0;
                eaterDivisor = f->SizeDivisor;
            }
        } else if (TPlayer* p = s.PlayerFishAt(EatenBy); p && p != this) {
            eater = p;
            movesRight = p->SpeedX > 0;
            eaterDivisor = p->SizeDivisor;
        }
        if (eater && eaterDivisor > 0) {
            X = movesRight ? eater->X + Rounded(double(eater->Width) / eaterDivisor)
                           : eater->X - Rounded(double(Width) / SizeDivisor);
            Y = eater->Y +
                Rounded(double(eater->Height) / eaterDivisor / 2 - double(Height) / SizeDivisor / 2);
        }
        return;
    }
    if (Lives > 0 || !s.SinglePlayer) {
        if (IsLocal()) {
            sea.PlaySound("Ham2");
            sea.PlaySound("Die");
            if (s.SinglePlayer) {
                sea.SetTimerRunning(SeaTimer::Pause, true);
                --Lives;
            }
        }
        Protected = true;
        if (s.SinglePlayer) {
            if (TFish* f = EaterFish.get()) f->Eating = false;
        } else if (TPlayer* p = s.PlayerFishAt(EatenBy)) {
            p->Eating = false;
        }
        if (s.SinglePlayer) Shown = false;
        BeingEaten = false;
        SizeDivisor = SizeAtDeath;
        SpeedX = SpeedY = 0;
        Centre();
        EaterFish.reset();
        return;
    }
    sea.StopAllSounds();
    sea.PlaySound("Ham2");
    Shown = false;
    Spawn<TSkelet>(&sea.SpriteRoot());
    sea.SetScene(SceneId::Scelet);
}

void TPlayer::Collide(TSprite* other, bool& /*stop*/) {
    if (!IsLocal()) return;
    SeaContext& sea = Sea();
    const SeaState& s = State();
    const double ws = double(Width) / SizeDivisor, hs = double(Height) / SizeDivisor;
    const double cxs = X + ws / 2, cys = Y + hs / 2;
    if (s.SinglePlayer) {
        auto* fish = dynamic_cast<TFish*>(other);
        if (!fish || Protected || fish->SizeDivisor == 0) return;
        const double wf = double(fish->Width) / fish->SizeDivisor,
                     hf = double(fish->Height) / fish->SizeDivisor;
        const double cxf = fish->X + wf / 2, cyf = fish->Y + hf / 2;
        const bool near = (wf + ws) / 2 > std::abs(cxf - cxs) && (hf + hs) / 3 > std::abs(cyf - cys);
        const bool inFront = (fish->Speed > 0 && cxs >= fish->X + wf) || (fish->Speed < 0 && cxs <= fish->X);
        const int k = fish->Kind, c = Colour, df = fish->SizeDivisor, ds = SizeDivisor;
        const bool bigEnough = (k > c && ds >= df) || (k == c && df < ds) || (k < c && df + 1 < ds);
        // Paralysed fish do not bite.
        if (near && inFront && bigEnough && !sea.TimerRunning(SeaTimer::Paralysis)) {
            fish->Eating = true;
            BeingEaten = true;
            SizeAtDeath = SizeDivisor;
            EatenBy = int32_t(fish->Slot);
            EaterFish = fish;
        }
        return;
    }
    auto* prey = dynamic_cast<TPlayer*>(other);
    if (!prey || prey->Protected || prey->SizeDivisor == 0) return;
    const double wo = double(prey->Width) / prey->SizeDivisor, ho = double(prey->Height) / prey->SizeDivisor;
    const double cxo = prey->X + wo / 2, cyo = prey->Y + ho / 2;
    const bool near = (wo + ws) / 2 > std::abs(cxo - cxs) && (ho + hs) / 3 > std::abs(cyo - cys);
    if (!near || SizeDivisor >= prey->SizeDivisor) return;
    ++Frags;
    Eating = true;
    prey->BeingEaten = true;
    prey->SizeAtDeath = prey->SizeDivisor;
    prey->EatenBy = PlayerIndex;
    prey->Protected = true;
    prey->StateTicks = 0;
    prey->Paralysed = false;
    // The victim is named so that, with three or more players, only its own
    // machine takes its fish for the one swallowed.
    SendFishEaten(sea, prey->PlayerId, s.Level);
}

} // namespace vv
