/*
 * Lays out fish labels and ranks results; VerdictOf reads ties from the top of the table, so it
 * needs rows SortResultsRows has already ordered.
 */
#include "ui/results_table.h"

#include <algorithm>
#include <utility>

namespace vv {

void SpreadLabels(std::vector<FishLabel>& labels, const std::function<int(const std::string&)>& width) {
    std::vector<int> widths;
    for (const FishLabel& l : labels)
        widths.push_back(width(l.text));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i].y = std::max(labels[i].y, kLabelTop);
        // A label pushed down may hit another earlier label, so passes repeat until none moves;
        // with labels at y 70 and 86, a third at 70 goes to 86, then 102.
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t j = 0; j < i; ++j) {
                const bool apart =
                    labels[i].x >= labels[j].x + widths[j] || labels[j].x >= labels[i].x + widths[i] ||
                    labels[i].y >= labels[j].y + kLabelHeight || labels[j].y >= labels[i].y + kLabelHeight;
                if (apart) continue;
                labels[i].y = labels[j].y + kLabelHeight;
                moved = true;
            }
        }
    }
}

namespace {
bool Ahead(const ResultsRow& a, const ResultsRow& b) {
    if (a.roundsWon != b.roundsWon) return a.roundsWon > b.roundsWon;
    if (a.frags != b.frags) return a.frags > b.frags;
    return a.score > b.score;
}
bool Level(const ResultsRow& a, const ResultsRow& b) {
    return !Ahead(a, b) && !Ahead(b, a);
}
} // namespace

void SortResultsRows(ResultsRows& rows) {
    std::stable_sort(rows.begin(), rows.end(), Ahead);
}

ResultsVerdict VerdictOf(const ResultsRows& sorted) {
    ResultsVerdict v;
    // A first row level with a default row has no rounds, frags or points, giving Nobody.
    if (sorted.empty() || Level(sorted[0], ResultsRow{})) return v;
    for (const ResultsRow& r : sorted)
        if (Level(r, sorted[0])) v.names.push_back(r.name);
    v.kind = v.names.size() == 1 ? ResultsVerdict::Kind::Winner : ResultsVerdict::Kind::Draw;
    return v;
}

} // namespace vv
