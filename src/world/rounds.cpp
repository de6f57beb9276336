/*
 * Each round number has a record in `s.Rounds` that is claimed, voided or neither, and the claim
 * moves the `RoundsWon` count of the living fish holding that player identifier. `ClaimRound` and
 * `VoidRound` keep that credit in step with the record, `StartRoundAfter` moves this machine on,
 * and `ShowFinalResults` fixes the game's end. Every change to a record re-derives the results'
 * winner from the final round.
 */
#include "world/rounds.h"

#include "world/hud.h"
#include "world/player.h"
#include "world/rules.h"

namespace vv {

namespace {

// The slot of a living fish with that identifier, or -1 when no slot holds one; a dead fish's slot
// is never matched.
int IndexOfId(const SeaState& s, uint32_t id) {
    for (int i = 0; i < SeaState::kPlayerSlots; ++i)
        if (const TPlayer* f = s.PlayerFishAt(i); f && !f->IsDead() && f->PlayerId == id) return i;
    return -1;
}

// Moves the count by one, kept within 0..255; when no fish is found for the identifier nothing
// changes.
void Credit(SeaState& s, uint32_t id, int delta) {
    TPlayer* f = s.PlayerFishAt(IndexOfId(s, id));
    if (!f) return;
    if (delta > 0 && f->RoundsWon < 255) ++f->RoundsWon;
    if (delta < 0 && f->RoundsWon > 0) --f->RoundsWon;
}

// Only numbers 1 up to kRoundRecords - 1 have a record; 0 and anything past the array are never
// claimed, voided or started.
bool Recorded(uint16_t round) {
    return round >= 1 && round < SeaState::kRoundRecords;
}

// The winner shown with the results follows the final round's credit.
void FollowFinalRound(SeaState& s) {
    if (!s.GameOver) return;
    uint32_t id = 0;
    // 255 when the final round is unclaimed or its claimant has no living fish.
    const int index = RoundClaimedBy(s, s.FinalRound, id) ? IndexOfId(s, id) : -1;
    s.RoundWinner = index >= 0 ? uint8_t(index) : 255;
}

} // namespace

void ResetRounds(SeaState& s) {
    s.Rounds = {};
    s.GameOver = false;
    s.FinalRound = 0;
}

uint16_t RoundOf(const SeaState& s, int16_t carried) {
    return carried != 0 ? uint16_t(carried) : s.Level;
}

bool RoundClaimedBy(const SeaState& s, uint16_t round, uint32_t& winnerId) {
    if (!Recorded(round) || !s.Rounds[round].claimed) return false;
    winnerId = s.Rounds[round].winnerId;
    return true;
}

bool ClaimRound(SeaContext& sea, uint16_t round, uint32_t winnerId) {
    SeaState& s = sea.Sea();
    if (!Recorded(round)) return false;
    SeaState::RoundRecord& r = s.Rounds[round];
    // Example: held by identifier 7, a claim by 3 takes one from 7 and gives one to 3; a later
    // claim by 9 changes nothing, and a voided round takes no claim at all.
    if (!r.voided && (!r.claimed || winnerId < r.winnerId)) {
        if (r.claimed) Credit(s, r.winnerId, -1);
        r.claimed = true;
        r.winnerId = winnerId;
        Credit(s, winnerId, +1);
        s.TableDirty = true;
        FollowFinalRound(s);
    }
    // Checked after the update, so the holder claiming again also gets true.
    return s.Rounds[round].claimed && s.Rounds[round].winnerId == winnerId;
}

bool StartRoundAfter(SeaContext& sea, uint16_t round) {
    SeaState& s = sea.Sea();
    // A round this machine has left already, or one whose end is settled by
    // the results, starts nothing here.
    if (!Recorded(round) || s.Rounds[round].voided || s.GameOver || round < s.Level) return false;
    // Example: at level 2, round 4 ends; three rounds are skipped, RoundsLeft 5 becomes 2, and
    // StartLevel raises Level from 4 to 5.
    const int skipped = round - s.Level + 1;
    s.RoundsLeft = uint8_t(s.RoundsLeft > skipped ? s.RoundsLeft - skipped : 0);
    s.Level = round;
    StartLevel(sea);
    return true;
}

void VoidRound(SeaContext& sea, uint16_t round) {
    SeaState& s = sea.Sea();
    if (!Recorded(round)) return;
    SeaState::RoundRecord& r = s.Rounds[round];
    if (r.claimed) Credit(s, r.winnerId, -1);
    r.claimed = false;
    r.voided = true;
    s.TableDirty = true;
    FollowFinalRound(s);
}

bool ShowFinalResults(SeaContext& sea, uint16_t round) {
    SeaState& s = sea.Sea();
    if (s.GameOver) return false;
    // Set before FollowFinalRound, which does nothing while the game goes on.
    s.GameOver = true;
    s.FinalRound = round;
    FollowFinalRound(s);
    // The rows are built from what this machine knows the moment they show;
    // every score reply that follows corrects its row.
    s.TableDirty = true;
    sea.SetTimerRunning(SeaTimer::Pause, true);
    if (TTable* t = s.ResultsTable.get()) t->Visible = true;
    sea.ShowCursorState(true);
    return true;
}

} // namespace vv
