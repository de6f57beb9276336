#include "ui/menu_nav.h"

#include <algorithm>
#include <array>
#include <span>

#include "ui/lobby_items.h"
#include "ui/menu_items.h"

namespace vv {

namespace {

// Items in the order the keys walk them, wrapping at the ends. A selection
// that is none of them (left over from another screen) stands before
// `items[entry]`: Down takes that item, Up the one before it.
struct KeyOrder {
    std::span<const int> items;
    std::size_t entry = 0;
};

int Step(const KeyOrder& order, int s, bool up) {
    const std::size_t n = order.items.size();
    const auto found = std::find(order.items.begin(), order.items.end(), s);
    if (found == order.items.end())
        return up ? order.items[(order.entry + n - 1) % n] : order.items[order.entry];
    const std::size_t at = std::size_t(found - order.items.begin());
    return order.items[up ? (at + n - 1) % n : (at + 1) % n];
}

constexpr std::array<int, 5> kOptionsOrder = {options_menu::Display, options_menu::Music, options_menu::Sound,
                                              options_menu::AddText, options_menu::Back};

// A selection from elsewhere comes back between the top item and Start,
// where the old numbering wrapped.
constexpr KeyOrder kMainKeys{kMainMenuOrder, 1};
constexpr KeyOrder kOptionsKeys{kOptionsOrder};
constexpr KeyOrder kLobbyKeys{kLobbyOrder};
constexpr KeyOrder kRoomKeys{kRoomOrder};

// The list screens: Up goes to their first item, Down to "back"; the middle
// item ("World", "Next") is for the pointer only.
NavStep ListUp() {
    return {scores_menu::Clear, true};
}
NavStep ListDown(int s) {
    // Both screens number their items alike.
    static_assert(int(scores_menu::Clear) == int(help_menu::Previous) &&
                  int(scores_menu::World) == int(help_menu::Next) &&
                  int(scores_menu::Back) == int(help_menu::Back));
    if (s == scores_menu::Clear || s == scores_menu::World) return {scores_menu::Back, true};
    return {s, false};
}

} // namespace

NavStep NavigateUp(Screen screen, int s) {
    switch (screen) {
    case Screen::Menu:
        return {Step(kMainKeys, s, true), true};
    case Screen::Options:
        return {Step(kOptionsKeys, s, true), true};
    case Screen::HiScores:
    case Screen::Help:
        return ListUp();
    case Screen::Question:
        if (s == answer::No) return {answer::Yes, true};
        return {s, false};
    case Screen::Lobby:
        return {Step(kLobbyKeys, s, true), true};
    case Screen::Room:
        return {Step(kRoomKeys, s, true), true};
    case Screen::Other:
        break;
    }
    return {s, false};
}

NavStep NavigateDown(Screen screen, int s) {
    switch (screen) {
    case Screen::Menu:
        return {Step(kMainKeys, s, false), true};
    case Screen::Options:
        return {Step(kOptionsKeys, s, false), true};
    case Screen::HiScores:
    case Screen::Help:
        return ListDown(s);
    case Screen::Question:
        if (s == answer::Yes) return {answer::No, true};
        return {s, false};
    case Screen::Lobby:
        return {Step(kLobbyKeys, s, false), true};
    case Screen::Room:
        return {Step(kRoomKeys, s, false), true};
    case Screen::Other:
        break;
    }
    return {s, false};
}

} // namespace vv
