#pragma once
// The state the sea-world sprites share: flags the frame loop and the timers
// read, the difficulty figures and the round bookkeeping. Plain data; the
// rules that change it live with the sprites and the level routines.

#include <array>
#include <cstdint>

#include "sprites/sprite.h"

namespace vv {

class TPlayer;
class TFish;
class TObj;
class TFon;
class TLifes;
class TSklt1;
class TSklt2;
class TBonus;
class TTable;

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

    uint8_t BackgroundVariant = 0; // 0..2: which sea and seaweed a game background shows

    // How each multiplayer round ended, as every machine settles it (rounds.h).
    struct RoundRecord {
        bool claimed = false;
        uint32_t winnerId = 0;
        // The host ended the game during the round: nobody won it.
        bool voided = false;
    };
    static constexpr int kRoundRecords = 256; // rounds 1..255
    std::array<RoundRecord, kRoundRecords> Rounds{};
    // The results are up: the game is over here and no round starts again.
    bool GameOver = false;
    uint16_t FinalRound = 0;

    // Handles, not pointers: each entry reads as empty once its sprite is gone.
    std::array<SpriteRef<TPlayer>, kPlayerSlots> PlayerFish;
    std::array<SpriteRef<TFish>, kFishSlots + 1> FishTable;    // slot 0 unused
    std::array<SpriteRef<TObj>, kHazardSlots + 1> HazardTable; // slot 0 unused
    SpriteRef<TFon> Background;
    SpriteRef<TLifes> LifesIcon;
    SpriteRef<TSklt1> PreyIcon;
    SpriteRef<TSklt2> GrowthIcon;
    SpriteRef<TBonus> BonusIcon;
    SpriteRef<TTable> ResultsTable;

    // The local player's fish, or null.
    TPlayer* LocalFish() const { return PlayerFishAt(LocalIndex); }
    // The fish of a player index, or null for an index out of range, an empty
    // entry or a fish that was freed.
    TPlayer* PlayerFishAt(int index) const {
        return index >= 0 && index < kPlayerSlots ? PlayerFish[size_t(index)].get() : nullptr;
    }
};

} // namespace vv
