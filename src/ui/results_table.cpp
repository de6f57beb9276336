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

void SortResultsRows(ResultsRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::size_t best = i;
        for (std::size_t k = i + 1; k < rows.size(); ++k)
            if (rows[k].frags > rows[best].frags) best = k;
        if (best != i) std::swap(rows[i], rows[best]);
    }
}

} // namespace vv
