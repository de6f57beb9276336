#pragma once
// How a multiplayer round ends, settled the same way on every machine.
//
// A round ends when a fish completes its growth (its own machine claims the
// round and tells the others) or when the host ends the game (the round it
// ends is nobody's). Messages that end rounds carry the round's number, so
// two of them that cross on the wire settle to one outcome whatever order
// they arrive in: a round claimed twice goes to the claimant with the lower
// player identifier, a round the host ended stays unclaimed, and once the
// results are up no round starts again.

#include <cstdint>

#include "world/sea_context.h"

namespace vv {

// Forgets every round: a new game begins.
void ResetRounds(SeaState& s);
// The round a message is about: its own number, or (0, from an older peer
// that does not say) the round this machine is in.
uint16_t RoundOf(const SeaState& s, int16_t carried);
// `winnerId` completed its growth in `round`: the round is credited to it,
// or moved to it from a claimant with a higher identifier. True when the
// round is its now.
bool ClaimRound(SeaContext& sea, uint16_t round, uint32_t winnerId);
// The round after `round` begins, when this machine is still in that round
// (or, having missed its start, an earlier one) and the game goes on. True
// when a round started.
bool StartRoundAfter(SeaContext& sea, uint16_t round);
// The host ended the game during `round`: whoever had claimed it loses it.
void VoidRound(SeaContext& sea, uint16_t round);
// The player identifier credited with `round`, if anyone is.
bool RoundClaimedBy(const SeaState& s, uint16_t round, uint32_t& winnerId);
// The results of the game, ended in `round`: up once, with the winner of that
// round (255 when nobody won it). True when they were not up before.
bool ShowFinalResults(SeaContext& sea, uint16_t round);

} // namespace vv
