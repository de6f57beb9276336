#pragma once
// What the other players' messages do to this machine's sea: the sprite side
// of the receive handler. The handler maps a sender to its player index and
// calls these; each is safe with an index that has no fish.

#include <cstdint>

#include "world/sea_context.h"

namespace vv {

class TPlayer;

// A player of the session gets its fish at `index` (0..5); null for an index
// outside the table.
TPlayer* AddSessionPlayer(SeaContext& sea, int index, uint32_t playerId);
// A position message for the fish of player `index`.
void ApplyPosition(SeaContext& sea, int index, uint16_t x, uint16_t y);
// `FishGrew` from player `index` with the sender's new divisor.
void ApplyFishGrew(SeaContext& sea, int index, uint8_t divisor);
// `FishEaten` from player `index`: the own fish is the one swallowed.
void ApplyFishEaten(SeaContext& sea, int index);
// `ParalysisAll`: the enemies hold still, as when this machine's player takes it.
void ApplyParalysisAll(SeaContext& sea);
// `ParalysisSelf` from player `index`.
void ApplyParalysisSelf(SeaContext& sea, int index);

} // namespace vv
