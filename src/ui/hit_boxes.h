#pragma once
// The hit boxes of the single-player menu screens and the questions: where
// the pointer selects an item and which hover flags it raises there.

#include "ui/input_state.h"
#include "ui/screen.h"
#include <array>

namespace vv {

// Open box: every edge excluded.
inline bool Inside(int x, int y, int left, int right, int top, int bottom) {
    return left < x && x < right && top < y && y < bottom;
}
// Closed box: every edge included.
inline bool Within(int x, int y, int left, int right, int top, int bottom) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

// Width and height of each item's highlight picture, by item 1..7; an item
// without a picture is 0 x 0 and so has an empty box.
struct ItemSize {
    int w = 0, h = 0;
};
using ItemSizes = std::array<ItemSize, 8>;

struct HitResult {
    int selected = 0;        // the selection after the move (unchanged outside every box)
    bool highlights = false; // the scene shows the selected item's highlight after a move
    int highlightCount = 0;  // highlights 1..count are hidden before the selected one shows
    // The options' back item holds the pointer: only then may a click go back.
    bool onOptionsBack = false;
};

// Runs the hit tests of `screen` for a pointer at (x, y), already in the
// picture's coordinates with the full-screen adjustment applied. Item hover
// flags must have been cleared by the caller; box flags of the scene are set
// inside and cleared outside. Scenes without boxes leave everything as it is.
HitResult HitTest(Screen screen, int x, int y, const ItemSizes& sizes, int selected, HoverState& flags);

// True when any hover flag or the options back flag is up: a click that
// needs a hover may act.
bool AnyHover(const HoverState& h);

// A navigation key forgets where the pointer was, but not the leave box of
// the round results, which only the pointer itself changes.
void ClearHoversButLeave(HoverState& h);

} // namespace vv
