#pragma once
// What the multiplayer game screen shows beyond the single-player HUD: the
// names over the fish, the round and frag counters, and the table of results
// at the end of a game.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vv {

struct ResultsRow {
    std::string name;   // at most 12 characters, Windows-1251
    uint32_t score = 0; // plain
    uint16_t frags = 0;
    uint8_t roundsWon = 0;
};
using ResultsRows = std::vector<ResultsRow>;

// The game's standing: most rounds won first, then most frags, then most
// points; rows equal in all three keep the players' order, which every
// machine shares.
void SortResultsRows(ResultsRows& rows);

// Who won the game sorted rows show: the first row alone, players tied with
// it in rounds, frags and points (a draw), or nobody when the first row has
// won, eaten and scored nothing.
struct ResultsVerdict {
    enum class Kind { Winner, Draw, Nobody };
    Kind kind = Kind::Nobody;
    std::vector<std::string> names; // the winner, or everyone in the draw
};
ResultsVerdict VerdictOf(const ResultsRows& sorted);

struct FishLabel {
    int x = 0, y = 0;
    std::string text; // name and star tag
    bool own = false; // the local player's fish: its name stands out
};

// The top of the sea below the HUD band: no name is drawn higher.
inline constexpr int kLabelTop = 64;
inline constexpr int kLabelHeight = 16;
// Moves labels that would overlap an earlier one down, one line at a time, so
// names of fish that start at one spot stay readable. `width` measures a text.
void SpreadLabels(std::vector<FishLabel>& labels, const std::function<int(const std::string&)>& width);

struct MultiplayerHud {
    // Empty while the labels are not drawn (between rounds, no session).
    std::vector<FishLabel> labels;
    int round = 0;
    int frags = 0;
    const ResultsRows* results = nullptr;
    // Draws a whole menu picture by name at (x, y).
    std::function<void(int x, int y, std::string_view picture)> drawPicture;
};

} // namespace vv
