#include "world/sea_messages.h"

#include <array>
#include <string>

#include "net/game_protocol.h"
#include "world/enemies.h"
#include "world/hud.h"
#include "world/player.h"
#include "world/rounds.h"
#include "world/rules.h"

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
    if (f->ReceivedX >= 0 && newX != f->ReceivedX) {
        if (newX < f->ReceivedX) {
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
    }
    f->ReceivedX = newX;
    // Drawn from the track at the fish's next step, before anything can bite it.
    if (f->Track.Empty()) {
        f->TrackedX = f->X;
        f->TrackedY = f->Y;
    }
    f->Track.Arrive(x, y, sea.NowMs());
    f->Shown = true;
}

void ApplyFishGrew(SeaContext& sea, int index, uint8_t divisor, int16_t round) {
    if (divisor < 2 || divisor > 6) return;
    SeaState& s = sea.Sea();
    TPlayer* f = s.PlayerFishAt(index);
    // The round is ended by the machine of the fish that completed it, which
    // says so; more growth than a round holds (a late message) is no end here.
    if (!f || RoundOf(s, round) != s.Level || f->GrowCount >= 5) return;
    sea.PlaySound("Big");
    f->SizeDivisor = divisor;
    f->EatCount = 0;
    ++f->GrowCount;
    f->StarTag = std::string(size_t(7 - divisor), '*');
}

void ApplyFishEaten(SeaContext& sea, int index, int victim, int16_t round) {
    SeaState& s = sea.Sea();
    if (RoundOf(s, round) != s.Level) return;
    // Two bites that cross: the first one here takes the fish. A second copy
    // of its size into the size at death would respawn it at the swallowed size.
    TPlayer* prey = s.PlayerFishAt(victim);
    if (prey && prey->BeingEaten) return;
    if (TPlayer* eater = s.PlayerFishAt(index)) {
        eater->Eating = true;
        // The eater's frags show in every machine's results, not only its own.
        if (eater != prey && !eater->IsLocal()) ++eater->Frags;
    }
    // The victim may be a mirror fish: it shrinks into the eater's mouth here
    // as it does on its own machine, and cannot be eaten again meanwhile.
    if (!prey || victim == index) return;
    prey->BeingEaten = true;
    prey->Protected = true;
    prey->SizeAtDeath = prey->SizeDivisor;
    prey->EatenBy = index;
    prey->StateTicks = 0;
    prey->Paralysed = false;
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

namespace {
bool SpawnSpeedAccepted(int32_t speed) {
    return speed != 0 && speed >= -kFastestSpawn && speed <= kFastestSpawn;
}
} // namespace

bool ApplyFishSpawned(SeaContext& sea, uint8_t kind, uint16_t y, int32_t speed) {
    if (kind < 1 || kind > 8 || !SpawnSpeedAccepted(speed)) return false;
    AddFish(sea, speed, y, kind);
    return true;
}

bool ApplyHazardSpawned(SeaContext& sea, uint8_t kind, uint16_t y, int32_t speed) {
    if (kind < 1 || kind > 6 || !SpawnSpeedAccepted(speed)) return false;
    AddHazard(sea, speed, y, kind);
    return true;
}

void AlignPlayerFish(SeaContext& sea, std::span<const uint32_t> ids) {
    SeaState& s = sea.Sea();
    constexpr int kGone = -1;
    std::array<int, SeaState::kPlayerSlots> moved;
    moved.fill(kGone);
    std::array<SpriteRef<TPlayer>, SeaState::kPlayerSlots> next{};
    for (int i = 0; i < SeaState::kPlayerSlots; ++i) {
        TPlayer* fish = s.PlayerFishAt(i);
        if (!fish) continue;
        int j = 0;
        while (j < int(ids.size()) && j < SeaState::kPlayerSlots && ids[size_t(j)] != fish->PlayerId)
            ++j;
        if (j < int(ids.size()) && j < SeaState::kPlayerSlots && !next[size_t(j)]) {
            next[size_t(j)] = fish;
            fish->PlayerIndex = uint8_t(j);
            moved[size_t(i)] = j;
        } else {
            fish->Kill();
        }
    }
    const auto follow = [&](auto index) {
        return index >= 0 && index < SeaState::kPlayerSlots ? moved[size_t(index)] : kGone;
    };
    if (const int local = follow(s.LocalIndex); local != kGone) s.LocalIndex = uint8_t(local);
    for (uint8_t* index : {&s.BestPlayer, &s.RoundWinner})
        if (*index != 255) *index = follow(*index) == kGone ? 255 : uint8_t(follow(*index));
    s.PlayerFish = next;

    // Whatever is being swallowed follows its eater by player index.
    TSprite& root = sea.SpriteRoot();
    for (int k = 0; k < root.ChildCount(); ++k) {
        TSprite* sprite = root.Child(k);
        if (auto* p = dynamic_cast<TPlayer*>(sprite); p && p->BeingEaten)
            p->EatenBy = follow(p->EatenBy);
        else if (auto* f = dynamic_cast<TFish*>(sprite); f && f->BeingEaten)
            f->EatenBy = follow(f->EatenBy);
        else if (auto* o = dynamic_cast<TObj*>(sprite); o && o->Taken)
            o->EatenBy = follow(o->EatenBy);
    }
}

} // namespace vv
