#pragma once
// What the other players' messages do to this machine's sea: the sprite side
// of the receive handler. The handler maps a sender to its player index and
// calls these; each is safe with an index that has no fish.

#include <cstdint>
#include <span>

#include "world/sea_context.h"

namespace vv {

class TPlayer;

// A player of the session gets its fish at `index` (0..5); null for an index
// outside the table.
TPlayer* AddSessionPlayer(SeaContext& sea, int index, uint32_t playerId);
// A position message for the fish of player `index`.
void ApplyPosition(SeaContext& sea, int index, uint16_t x, uint16_t y);
// `FishGrew` from player `index` with the sender's new divisor, in the round
// the message carries (0: the current one). Growth belongs to its round: a
// message about another round, or a growth past the full size, changes nothing.
void ApplyFishGrew(SeaContext& sea, int index, uint8_t divisor, int16_t round = 0);
// `FishEaten` from player `index`: the fish of player `victim` is swallowed,
// and the eater has one more frag. A fish already being swallowed cannot be
// eaten again, and a bite from another round is too late.
void ApplyFishEaten(SeaContext& sea, int index, int victim, int16_t round = 0);
// `ParalysisAll`: the enemies hold still, as when this machine's player takes it.
void ApplyParalysisAll(SeaContext& sea);
// `ParalysisSelf` from player `index`.
void ApplyParalysisSelf(SeaContext& sea, int index);

// Spawn messages from the host: the same enemy fish or hazard, in the next
// slot. Kinds nobody draws, a speed of 0 (which would make this machine
// draw its own) and speeds no fish swims are dropped; false then.
bool ApplyFishSpawned(SeaContext& sea, uint8_t kind, uint16_t y, int32_t speed);
bool ApplyHazardSpawned(SeaContext& sea, uint8_t kind, uint16_t y, int32_t speed);

// Brings `PlayerFish` in line with the session's players, `ids` in the order
// of the transport's list: each fish moves to its player's index, the fish of
// a player no longer listed is killed, and every player index the sea holds
// (the local one, eaters, the round's best and winner) follows its player.
void AlignPlayerFish(SeaContext& sea, std::span<const uint32_t> ids);

} // namespace vv
