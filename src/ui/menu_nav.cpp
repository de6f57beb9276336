#include "ui/menu_nav.h"

namespace vv {

namespace {
// Keyboard order of the main menu runs 7, 1, 2, ..., 6: item 7 stands on top.
int MenuUp(int s) {
    if (s == 1) return 7;
    if (s == 7) return 6;
    if (s < 1 || s > 7) return 7;
    return s - 1;
}
int MenuDown(int s) {
    if (s == 6) return 7;
    if (s == 7) return 1;
    if (s < 1 || s > 7) return 1;
    return s + 1;
}
} // namespace

NavStep NavigateUp(Screen screen, int s) {
    switch (screen) {
    case Screen::Menu:
        return {MenuUp(s), true};
    case Screen::Options:
        return {(s <= 1 || s > 5) ? 5 : s - 1, true};
    case Screen::HiScores:
    case Screen::Help:
        return {1, true};
    case Screen::Question:
        if (s == 2) return {1, true};
        return {s, false};
    case Screen::Lobby:
        return {(s <= 1 || s > 7) ? 7 : s - 1, true};
    case Screen::Room:
        return {(s <= 1 || s > 4) ? 4 : s - 1, true};
    case Screen::Other:
        break;
    }
    return {s, false};
}

NavStep NavigateDown(Screen screen, int s) {
    switch (screen) {
    case Screen::Menu:
        return {MenuDown(s), true};
    case Screen::Options:
        return {(s >= 5 || s < 1) ? 1 : s + 1, true};
    case Screen::HiScores:
    case Screen::Help:
        // The middle item ("World", "Next") is for the pointer only.
        if (s == 1 || s == 2) return {3, true};
        return {s, false};
    case Screen::Question:
        if (s == 1) return {2, true};
        return {s, false};
    case Screen::Lobby:
        return {(s >= 7 || s < 1) ? 1 : s + 1, true};
    case Screen::Room:
        return {(s >= 4 || s < 1) ? 1 : s + 1, true};
    case Screen::Other:
        break;
    }
    return {s, false};
}

} // namespace vv
