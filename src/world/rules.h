#pragma once
// The rules that tie the sea sprites together: levels and rounds, growth,
// spawning with the tables' counts, and the sea part of starting and ending a
// game. Every routine works on the game it is handed.

#include <cstdint>
#include <string>

#include "world/sea_context.h"

namespace vv {

class TPlayer;
class TFish;
class TObj;

// The next level (single player) or round (multiplayer): resets the player
// fish, raises the difficulty and pauses play for the intro.
void StartLevel(SeaContext& sea);
// Reason 5: the local fish completed its growth; reason 1: the host ends the game.
void EndRound(SeaContext& sea, uint8_t reason);

// Growth by prey (limit 1 in single player, 4 in multiplayer) and by hazard
// kind 1. `multiplayer` adds the star mark and the broadcast.
void GrowByPrey(SeaContext& sea, TPlayer& player, int limit, bool multiplayer);
void GrowByHazard(SeaContext& sea, TPlayer& player);

// A new enemy fish or hazard counted into its table: by the spawner with
// zero arguments, or from a spawn message with the host's values. A count
// past the table's slots gives the sprite no slot.
TFish* AddFish(SeaContext& sea, int32_t speed, int32_t y, uint8_t kind);
TObj* AddHazard(SeaContext& sea, int32_t speed, int32_t y, uint8_t kind);
// Lowers the count (not below 0) and kills the sprite.
void RemoveFishWithCount(SeaContext& sea, TFish& fish);
void RemoveHazardWithCount(SeaContext& sea, TObj& hazard);

// One frame's chance of a fish, a hazard and a bubble in a running game.
void SpawnSeaLife(SeaContext& sea);

// Replaces the background (and its seaweed) with a new one of that name:
// "Game" for the sea of a game, "FonMenu" for the menus.
void ReplaceBackground(SeaContext& sea, const std::string& name);
// Lives, prey, growth and bonus icons; the hidden results table in multiplayer.
void CreateHud(SeaContext& sea, bool resultsTable);
// Player fish 0 as the local fish of a single-player game.
TPlayer* CreateSinglePlayerFish(SeaContext& sea);
// The whole sea side of a single-player game start: the game background,
// the HUD, the player fish, the "Game" scene and level 1. Music, menu
// sprites and the cursor stay with the caller.
void StartSinglePlayerSea(SeaContext& sea);
// The sea side of leaving a game: kills the player fish 0..lastPlayer, the
// HUD and results table, and puts the menu background in place of the sea.
void TearDownSea(SeaContext& sea, int lastPlayer);

} // namespace vv
