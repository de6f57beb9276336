#pragma once
// The state the sea-world sprites share: flags the frame loop and the timers
// read, the difficulty figures and the round bookkeeping. Plain data; the
// rules that change it live with the sprites and the level routines.

#include <cstdint>

namespace vv {

struct SeaState {
    bool SinglePlayer = false; // set by the menus when a game is chosen
    bool PauseFlag = false;
    bool RoundIntro = false;
    bool RoundDone = false;
    bool ExitConfirmed = false;
    bool TableDirty = false;
    bool LeaveAfterRound = false;

    uint16_t Level = 0;
    int32_t FishLimit = 10;
    int32_t FishSpawnChance = 50;
    uint8_t FishCount = 0;
    uint8_t MaxFishKind = 0;
    uint8_t HazardCount = 0;

    uint8_t LocalIndex = 0;
    uint8_t NextPlayerIndex = 0;
    uint8_t RoundsLeft = 0;
    uint8_t RoundCount = 0;
    uint8_t RoundWinner = 0;
    uint8_t BestPlayer = 0;
    int32_t BestScore = 0;

    static constexpr int kFishSlots = 30;  // FishTable slots 1..30
    static constexpr int kHazardSlots = 5; // HazardTable slots 1..5
    static constexpr int kPlayerSlots = 6; // PlayerFish by player index 0..5
    // The sprite handles (PlayerFish, FishTable, HazardTable, Background,
    // BonusIcon, ResultsTable) are added here with the sprite kinds they name.
};

} // namespace vv
