#include "ui/results_table.h"

#include <utility>

namespace vv {

void SortResultsRows(ResultsRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::size_t best = i;
        for (std::size_t k = i + 1; k < rows.size(); ++k)
            if (rows[k].frags > rows[best].frags) best = k;
        if (best != i) std::swap(rows[i], rows[best]);
    }
}

} // namespace vv
