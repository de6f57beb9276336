/*
 * Decides, for a pointer position, which menu item is selected and which hover flags go up on each
 * screen. HitTest picks the tests by screen. The main menu, high scores and help test item boxes
 * from the menu tables, each sized by its highlight picture, while options and questions use fixed
 * rectangles. The incoming selection comes back unchanged when the pointer is outside every box.
 * AnyHover and ClearHoversButLeave read and reset the same HoverState.
 */
#include "ui/hit_boxes.h"

#include "ui/menu_items.h"

namespace vv {

namespace {

// Tests item `item`'s box; the last box that holds the pointer wins.
void TestItem(int item, const ItemBox& b, int x, int y, const ItemSizes& sizes, int& selected,
              HoverState& flags) {
    const ItemSize s = sizes[std::size_t(item)];
    // The box runs from left to rightPad plus the picture's width, edges excluded. The flag is
    // only raised here; clearing it is up to the caller.
    if (Inside(x, y, b.left, b.rightPad + s.w, b.top, b.bottomPad + s.h)) {
        selected = item;
        flags.HoverItem[item] = true;
    }
}

// Items 1..N-1 in number order.
template <std::size_t N>
int TestItems(const MenuItemRow (&rows)[N], int x, int y, const ItemSizes& sizes, int selected,
              HoverState& flags) {
    // Row 0 is skipped, matching item numbers that start at 1.
    for (std::size_t i = 1; i < N; ++i)
        TestItem(int(i), rows[i].box, x, y, sizes, selected, flags);
    return selected;
}

// The main menu from the top down.
int TestMainMenu(int x, int y, const ItemSizes& sizes, int selected, HoverState& flags) {
    // Boxes are tested in kMainMenuOrder, so where two overlap the one tested later keeps the
    // selection.
    for (int item : kMainMenuOrder)
        TestItem(item, kMainMenuItems[item].box, x, y, sizes, selected, flags);
    return selected;
}

int TestOptions(int x, int y, const ItemSizes& sizes, int selected, HoverState& f, bool& onBack) {
    auto flagBox = [&](bool& flag, int item, int l, int r, int t, int b) {
        // The flag is assigned both ways: raised inside the box and dropped outside, unlike item
        // flags.
        flag = Within(x, y, l, r, t, b);
        if (flag) selected = item;
    };
    using namespace options_menu;
    flagBox(f.HoverWindowed, Display, 157, 297, 196, 252);
    flagBox(f.HoverFullScreen, Display, 313, 549, 196, 252);
    flagBox(f.HoverMusicOn, Music, 167, 224, 261, 317);
    flagBox(f.HoverMusicOff, Music, 242, 324, 261, 317);
    // Covers the gap between the On and Off boxes. At x=230, y=280 both music flags are down, yet
    // Music is selected.
    if (Within(x, y, 167, 324, 261, 317)) selected = Music;
    flagBox(f.HoverSoundOn, Sound, 167, 224, 321, 377);
    flagBox(f.HoverSoundOff, Sound, 242, 324, 321, 377);
    if (Within(x, y, 167, 324, 321, 377)) selected = Sound;
    // The drawn frame of the add-text row, so the pointer can reach the field.
    flagBox(f.HoverAddText, AddText, 260, 455, 371, 434);
    const ItemSize back = sizes[kOptionsBackSlot];
    const ItemBox& b = kOptionsBack.box;
    // Written on every call, so leaving the back box drops it at once.
    onBack = Inside(x, y, b.left, b.rightPad + back.w, b.top, b.bottomPad + back.h);
    if (onBack) selected = Back;
    return selected;
}

int TestQuestion(int x, int y, int selected, HoverState& f) {
    f.HoverYes = Within(x, y, 316, 359, 306, 342);
    if (f.HoverYes) selected = answer::Yes;
    f.HoverNo = Within(x, y, 391, 439, 306, 342);
    if (f.HoverNo) selected = answer::No;
    return selected;
}

} // namespace

HitResult HitTest(Screen s, int x, int y, const ItemSizes& sizes, int selected, HoverState& flags) {
    HitResult r;
    r.selected = selected;
    // Only the item screens ask for highlights: 7 on the main menu and 3 on the others. Options
    // and questions leave highlights false.
    if (s == Screen::Menu) {
        r.selected = TestMainMenu(x, y, sizes, selected, flags);
        r.highlights = true;
        r.highlightCount = 7;
    } else if (s == Screen::HiScores) {
        r.selected = TestItems(kScoresItems, x, y, sizes, selected, flags);
        r.highlights = true;
        r.highlightCount = 3;
    } else if (s == Screen::Help) {
        r.selected = TestItems(kHelpItems, x, y, sizes, selected, flags);
        r.highlights = true;
        r.highlightCount = 3;
    } else if (s == Screen::Options) {
        r.selected = TestOptions(x, y, sizes, selected, flags, r.onOptionsBack);
    } else if (s == Screen::Question) {
        r.selected = TestQuestion(x, y, selected, flags);
    }
    return r;
}

bool AnyHover(const HoverState& h) {
    // Index 0 is never checked.
    for (int i = 1; i <= 7; ++i)
        if (h.HoverItem[i]) return true;
    return h.HoverYes || h.HoverNo || h.HoverWindowed || h.HoverFullScreen || h.HoverMusicOn ||
           h.HoverMusicOff || h.HoverSoundOn || h.HoverSoundOff || h.HoverAddText || h.HoverSessionName ||
           h.HoverPlayerName || h.HoverAnnounce || h.HoverSessionRow || h.HoverLeave || h.OptionsBack;
}

void ClearHoversButLeave(HoverState& h) {
    // A default HoverState drops every flag. Only the leave box and the hovered row number are
    // copied back.
    HoverState cleared;
    cleared.HoverLeave = h.HoverLeave;
    cleared.HoveredSessionRow = h.HoveredSessionRow;
    h = cleared;
}

} // namespace vv
