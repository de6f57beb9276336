#include "ui/hit_boxes.h"

namespace vv {

namespace {

struct ItemBox {
    int item;
    int left, rightPad, top, bottomPad; // left < X < rightPad + W, top < Y < bottomPad + H
};

// Main menu: item 7 stands above item 1 and is tested first.
constexpr ItemBox kMenuBoxes[] = {
    {7, 189, 189, 129, 129}, {1, 189, 189, 186, 186}, {2, 189, 189, 242, 242}, {3, 189, 189, 300, 300},
    {4, 189, 189, 356, 356}, {5, 189, 189, 414, 414}, {6, 189, 189, 471, 471},
};
constexpr ItemBox kHiScoreBoxes[] = {
    {1, 1, 41, 441, 481},
    {2, 223, 263, 439, 479},
    {3, 4, 44, 498, 538},
};
// "Next" reaches up to the row of "Previos", above its own picture.
constexpr ItemBox kHelpBoxes[] = {
    {1, 7, 47, 442, 482},
    {2, 326, 366, 442, 482},
    {3, 4, 44, 506, 546},
};

template <std::size_t N>
int TestItems(const ItemBox (&boxes)[N], int x, int y, const ItemSizes& sizes, int selected,
              HoverState& flags) {
    for (const ItemBox& b : boxes) {
        const ItemSize s = sizes[std::size_t(b.item)];
        if (Inside(x, y, b.left, b.rightPad + s.w, b.top, b.bottomPad + s.h)) {
            selected = b.item;
            flags.HoverItem[b.item] = true;
        }
    }
    return selected;
}

int TestOptions(int x, int y, const ItemSizes& sizes, int selected, HoverState& f, bool& onBack) {
    auto flagBox = [&](bool& flag, int item, int l, int r, int t, int b) {
        flag = Within(x, y, l, r, t, b);
        if (flag) selected = item;
    };
    flagBox(f.HoverWindowed, 1, 157, 297, 196, 252);
    flagBox(f.HoverFullScreen, 1, 313, 549, 196, 252);
    flagBox(f.HoverMusicOn, 2, 167, 224, 261, 317);
    flagBox(f.HoverMusicOff, 2, 242, 324, 261, 317);
    if (Within(x, y, 167, 324, 261, 317)) selected = 2;
    flagBox(f.HoverSoundOn, 3, 167, 224, 321, 377);
    flagBox(f.HoverSoundOff, 3, 242, 324, 321, 377);
    if (Within(x, y, 167, 324, 321, 377)) selected = 3;
    // The drawn frame of the add-text row, so the pointer can reach the field.
    flagBox(f.HoverAddText, 4, 260, 455, 371, 434);
    // The back item is held in slot 1; its box is narrower on the right than
    // the other screens' back boxes.
    const ItemSize back = sizes[1];
    onBack = Inside(x, y, 4, 4 + back.w, 446, 486 + back.h);
    if (onBack) selected = 5;
    return selected;
}

int TestQuestion(int x, int y, int selected, HoverState& f) {
    f.HoverYes = Within(x, y, 316, 359, 306, 342);
    if (f.HoverYes) selected = 1;
    f.HoverNo = Within(x, y, 391, 439, 306, 342);
    if (f.HoverNo) selected = 2;
    return selected;
}

} // namespace

HitResult HitTest(Screen s, int x, int y, const ItemSizes& sizes, int selected, HoverState& flags) {
    HitResult r;
    r.selected = selected;
    if (s == Screen::Menu) {
        r.selected = TestItems(kMenuBoxes, x, y, sizes, selected, flags);
        r.highlights = true;
        r.highlightCount = 7;
    } else if (s == Screen::HiScores) {
        r.selected = TestItems(kHiScoreBoxes, x, y, sizes, selected, flags);
        r.highlights = true;
        r.highlightCount = 3;
    } else if (s == Screen::Help) {
        r.selected = TestItems(kHelpBoxes, x, y, sizes, selected, flags);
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
    for (int i = 1; i <= 7; ++i)
        if (h.HoverItem[i]) return true;
    return h.HoverYes || h.HoverNo || h.HoverWindowed || h.HoverFullScreen || h.HoverMusicOn ||
           h.HoverMusicOff || h.HoverSoundOn || h.HoverSoundOff || h.HoverAddText || h.HoverSessionName ||
           h.HoverPlayerName || h.HoverSessionRow || h.HoverLeave || h.OptionsBack;
}

void ClearHoversButLeave(HoverState& h) {
    HoverState cleared;
    cleared.HoverLeave = h.HoverLeave;
    cleared.HoveredSessionRow = h.HoveredSessionRow;
    h = cleared;
}

} // namespace vv
