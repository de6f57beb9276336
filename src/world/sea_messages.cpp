#include "world/sea_messages.h"

#include <string>

#include "world/hud.h"
#include "world/player.h"

namespace vv {

TPlayer* AddSessionPlayer(SeaContext& sea, int index, uint32_t playerId) {
    SeaState& s = sea.Sea();
    s.SinglePlayer = false;
    if (index < 0 || index >= SeaState::kPlayerSlots) return nullptr;
    s.NextPlayerIndex = uint8_t(index);
    auto* fish = Spawn<TPlayer>(&sea.SpriteRoot());
    fish->PlayerId = playerId;
    s.PlayerFish[size_t(index)] = fish;
    return fish;
}

void ApplyPosition(SeaContext& sea, int index, uint16_t x, uint16_t y) {
    if (sea.TimerRunning(SeaTimer::Pause)) return;
    TPlayer* f = sea.Sea().PlayerFishAt(index);
    if (!f) return;
    const int32_t newX = x;
    if (newX != f->LastX) {
        if (newX < f->LastX) {
            if (f->FacingRight) f->Face(false);
        } else if (f->FacingLeft) {
            f->Face(true);
        }
        if (f->MoveTicks % 5 == 0) {
            if (f->SwimFrame < f->ImageItem->PatternCount() - 2)
                ++f->SwimFrame;
            else
                f->SwimFrame = 0;
        }
        f->FramePos = f->SwimFrame;
        const double drawnWidth = f->SizeDivisor ? double(f->Width) / f->SizeDivisor : f->Width;
        if (newX == 0)
            f->X = 1;
        else if (drawnWidth + newX < 800.0)
            f->X = newX;
        else
            f->X = 799;
        f->LastX = newX;
    }
    f->Y = y;
    f->Shown = true;
}

void ApplyFishGrew(SeaContext& sea, int index, uint8_t divisor) {
    if (divisor < 2 || divisor > 6) return;
    SeaState& s = sea.Sea();
    TPlayer* f = s.PlayerFishAt(index);
    if (!f) return;
    if (f->GrowCount >= 5) {
        s.RoundDone = true;
        return;
    }
    sea.PlaySound("Big");
    f->SizeDivisor = divisor;
    f->EatCount = 0;
    ++f->GrowCount;
    f->StarTag = std::string(size_t(7 - divisor), '*');
}

void ApplyFishEaten(SeaContext& sea, int index) {
    SeaState& s = sea.Sea();
    if (TPlayer* eater = s.PlayerFishAt(index)) eater->Eating = true;
    TPlayer* own = s.LocalFish();
    if (!own) return;
    own->BeingEaten = true;
    own->Protected = true;
    own->SizeAtDeath = own->SizeDivisor;
    own->EatenBy = index;
    own->StateTicks = 0;
    own->Paralysed = false;
}

void ApplyParalysisAll(SeaContext& sea) {
    if (TBonus* bonus = sea.Sea().BonusIcon.get()) bonus->ShowPicture("MParalich");
    sea.SetTimerRunning(SeaTimer::Paralysis, true);
}

void ApplyParalysisSelf(SeaContext& sea, int index) {
    TPlayer* f = sea.Sea().PlayerFishAt(index);
    if (!f) return;
    if (!f->Protected) f->StateTicks = 0;
    f->Paralysed = true;
}

} // namespace vv
