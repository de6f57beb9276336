/*
 * Game-wide rules run as free functions on the `SeaState` reached through the context. StartLevel
 * raises `Level` and resets every player fish; EndRound either claims the round and starts the
 * next one or ends the game with the results. The growth routines count prey and growth steps and
 * mark the round done, and the add and remove routines keep the fish and hazard counts in step
 * with their tables. The rest builds and takes down the sea around a game.
 */
#include "world/rules.h"

#include "net/game_message.h"
#include "ui/scenes.h"
#include "world/enemies.h"
#include "world/hud.h"
#include "world/player.h"
#include "world/rounds.h"
#include "world/scenery.h"

namespace vv {

// Callers set Level to the one before: StartSinglePlayerSea to 0, StartRoundAfter to the round
// just ended.
void StartLevel(SeaContext& sea) {
    SeaState& s = sea.Sea();
    sea.StopAllSounds();
    ++s.Level;
    if (!s.SinglePlayer && s.Level > 1) {
        sea.PlaySound("Ham3");
        sea.PlaySound("Level");
    }
    s.RoundDone = false;
    // The fish starts at colour 1 and gains one each level from level 2, stopping at 8.
    if (s.SinglePlayer && s.Level >= 2)
        if (TPlayer* p = s.LocalFish(); p && p->Colour < 8) ++p->Colour;
    s.FishCount = 0;
    // Level 1 gives kind 3, level 5 gives 7, level 6 and on give 8.
    s.MaxFishKind = uint8_t(s.Level < 6 ? s.Level + 2 : 8);
    if (s.FishLimit < 30) ++s.FishLimit;

    // In single player only slot 0 holds a fish.
    const int last = s.SinglePlayer ? 0 : SeaState::kPlayerSlots - 1;
    for (int i = 0; i <= last; ++i) {
        TPlayer* p = s.PlayerFishAt(i);
        if (!p) continue;
        // The same divisors as a new fish's.
        p->SizeDivisor = s.SinglePlayer ? 3 : 7;
        p->Face(true);
        p->StarTag.clear();
        p->Eating = false;
        p->Shown = true;
        p->EatCount = p->GrowCount = 0;
        p->SpeedX = p->SpeedY = 0;
        // Each next fish starts 10 pixels up and left of the previous.
        p->Centre(10 * i);
    }
    if (!s.SinglePlayer) s.RoundIntro = true;
    // Nothing moves for the intro; the old level's fish and hazards remove
    // themselves on their next step.
    sea.SetTimerRunning(SeaTimer::Pause, true);
}

void EndRound(SeaContext& sea, uint8_t reason) {
    SeaState& s = sea.Sea();
    // Once the results are up the game is over: nothing ends another round.
    if (s.GameOver) return;
    TPlayer* local = s.LocalFish();
    const uint16_t round = s.Level;
    // With rounds still to play, the winner claims, tells the others the round number and starts
    // the next round here without waiting for them.
    if (s.RoundsLeft > 1 && reason == round_over::WonBySender) {
        if (local) ClaimRound(sea, round, local->PlayerId);
        SendRoundWon(sea, round);
        StartRoundAfter(sea, round);
        return;
    }
    if (reason == round_over::WonBySender) {
        if (local) ClaimRound(sea, round, local->PlayerId);
    } else {
        // Any reason but a win leaves the round nobody's.
        VoidRound(sea, round);
    }
    // The local fish stands as best until the score replies asked for below correct it.
    s.BestPlayer = s.LocalIndex;
    s.BestScore = local ? int32_t(PlainScoreOf(*local)) : 0;
    SendAskScores(sea);
    ShowFinalResults(sea, round);
    SendRoundOver(sea, reason, round);
}

void GrowByPrey(SeaContext& sea, TPlayer& p, int limit, bool multiplayer) {
    SeaState& s = sea.Sea();
    // From 0, five prey only count up; the sixth grows the fish and resets the count.
    if (p.EatCount <= 4) {
        ++p.EatCount;
        return;
    }
    // With limit 1 the fish grows at GrowCount 0 and 1; after that each completed count of prey
    // only marks the round done, since EatCount is not reset.
    if (p.GrowCount > limit) {
        s.RoundDone = true;
        return;
    }
    sea.PlaySound("Big");
    // A divisor never reaches 0: the fish is drawn at its picture size over it.
    if (multiplayer) {
        // The star is added even when the divisor is already held at 1.
        if (p.SizeDivisor > 1) --p.SizeDivisor;
        p.StarTag += '*';
    } else if (p.SizeDivisor > 1) {
        --p.SizeDivisor;
    }
    p.EatCount = 0;
    ++p.GrowCount;
    if (multiplayer) SendFishGrew(sea, p.SizeDivisor, s.Level);
}

void GrowByHazard(SeaContext& sea, TPlayer& p) {
    SeaState& s = sea.Sea();
    const int limit = s.SinglePlayer ? 2 : 5;
    // At most `limit` growths; this is checked before anything else, so a done round plays no
    // sound.
    if (p.GrowCount >= limit) {
        s.RoundDone = true;
        return;
    }
    sea.PlaySound("Big");
    // The floor is 1 in single player and 2 in multiplayer, and a star is added only when the
    // divisor drops.
    if (p.SizeDivisor > (s.SinglePlayer ? 1 : 2)) {
        --p.SizeDivisor;
        p.StarTag += '*';
    }
    p.EatCount = 0;
    ++p.GrowCount;
    SendFishGrew(sea, p.SizeDivisor, s.Level);
}

TFish* AddFish(SeaContext& sea, int32_t speed, int32_t y, uint8_t kind) {
    SeaState& s = sea.Sea();
    if (s.FishCount < 255) ++s.FishCount;
    auto* fish = Spawn<TFish>(&sea.SpriteRoot(), speed, y, kind);
    // The slot is the new count, so slots 1..kFishSlots are used and slot 0 never; a count of 0
    // after the cap is impossible here.
    if (s.FishCount >= 1 && s.FishCount <= SeaState::kFishSlots) s.FishTable[s.FishCount] = fish;
    return fish;
}

TObj* AddHazard(SeaContext& sea, int32_t speed, int32_t y, uint8_t kind) {
    SeaState& s = sea.Sea();
    if (s.HazardCount < 255) ++s.HazardCount;
    auto* hazard = Spawn<TObj>(&sea.SpriteRoot(), speed, y, kind);
    if (s.HazardCount >= 1 && s.HazardCount <= SeaState::kHazardSlots) s.HazardTable[s.HazardCount] = hazard;
    return hazard;
}

void RemoveFishWithCount(SeaContext& sea, TFish& fish) {
    SeaState& s = sea.Sea();
    if (s.FishCount > 0) --s.FishCount;
    fish.Kill();
}

void RemoveHazardWithCount(SeaContext& sea, TObj& hazard) {
    SeaState& s = sea.Sea();
    if (s.HazardCount > 0) --s.HazardCount;
    hazard.Kill();
}

void SpawnSeaLife(SeaContext& sea) {
    SeaState& s = sea.Sea();
    // Paralysis or the pause stops all spawning, bubbles included.
    if (sea.TimerRunning(SeaTimer::Paralysis) || sea.TimerRunning(SeaTimer::Pause)) return;
    // Only the multiplayer host spawns enemies; the others are told.
    if (s.SinglePlayer || sea.SessionHost()) {
        // A fish comes only when the draw hits FishSpawnChance - 1 and the count is under
        // FishLimit.
        if (sea.RandomBelow(s.FishSpawnChance) == s.FishSpawnChance - 1 && s.FishCount < s.FishLimit)
            AddFish(sea, 0, 0, 0);
        if (sea.RandomBelow(200) == 199 && s.HazardCount < SeaState::kHazardSlots) AddHazard(sea, 0, 0, 0);
    }
    // Bubbles are drawn on every machine, host or not.
    if (sea.RandomBelow(400) == 0) Spawn<TPuzir>(&sea.SpriteRoot());
}

void ReplaceBackground(SeaContext& sea, const std::string& name) {
    SeaState& s = sea.Sea();
    if (TFon* old = s.Background.get()) old->KillWithSeaweed();
    s.Background = Spawn<TFon>(&sea.SpriteRoot(), name);
}

void CreateHud(SeaContext& sea, bool resultsTable) {
    SeaState& s = sea.Sea();
    TSprite* root = &sea.SpriteRoot();
    s.LifesIcon = Spawn<TLifes>(root);
    s.PreyIcon = Spawn<TSklt1>(root);
    s.GrowthIcon = Spawn<TSklt2>(root);
    s.BonusIcon = Spawn<TBonus>(root);
    if (resultsTable) s.ResultsTable = Spawn<TTable>(root);
}

TPlayer* CreateSinglePlayerFish(SeaContext& sea) {
    SeaState& s = sea.Sea();
    // Set before the spawn: the constructor reads it for PlayerIndex.
    s.NextPlayerIndex = 0;
    auto* fish = Spawn<TPlayer>(&sea.SpriteRoot());
    fish->PlayerId = 0;
    s.PlayerFish[0] = fish;
    // Makes IsLocal true for this fish.
    s.LocalIndex = 0;
    return fish;
}

void StartSinglePlayerSea(SeaContext& sea) {
    SeaState& s = sea.Sea();
    s.SinglePlayer = true;
    ReplaceBackground(sea, "Game");
    // Level 0, so StartLevel opens level 1.
    s.Level = 0;
    s.PauseFlag = false;
    s.ExitConfirmed = false;
    CreateHud(sea, false);
    CreateSinglePlayerFish(sea);
    sea.SetScene(SceneId::Game);
    StartLevel(sea);
}

void TearDownSea(SeaContext& sea, int lastPlayer) {
    SeaState& s = sea.Sea();
    // Slots past lastPlayer or past the slot count are left alone.
    for (int i = 0; i <= lastPlayer && i < SeaState::kPlayerSlots; ++i)
        if (TPlayer* p = s.PlayerFishAt(i)) p->Kill();
    if (TTable* t = s.ResultsTable.get()) t->Kill();
    if (TSklt1* icon = s.PreyIcon.get()) icon->Kill();
    if (TSklt2* icon = s.GrowthIcon.get()) icon->Kill();
    ReplaceBackground(sea, "FonMenu");
}

} // namespace vv
