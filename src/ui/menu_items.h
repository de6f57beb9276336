#pragma once
// The items of the single-player menu screens, declared once: each screen's
// items by name, and a row per item with its highlight picture, where it
// stands and where the pointer selects it. The sprites, the pointer's hit
// tests, the keys and the actions all read these.

#include <array>
#include <cstdint>

namespace vv {

// The main menu's items. The network game item stands on top, above Start.
namespace main_menu {
enum Item : int { Start = 1, Options, HiScores, Help, Visit, Exit, Network };
}
// The options: four rows of texts with frames, and a picture to go back.
namespace options_menu {
enum Item : int { Display = 1, Music, Sound, AddText, Back };
}
// The high-score table.
namespace scores_menu {
enum Item : int { Clear = 1, World, Back };
}
// The help pages.
namespace help_menu {
enum Item : int { Previous = 1, Next, Back };
}
// The answers of every question.
namespace answer {
enum Item : int { Yes = 1, No };
}

// Where the pointer selects an item: an open box, left < X < rightPad + W
// and top < Y < bottomPad + H, W x H the size of its highlight picture.
struct ItemBox {
    int left, rightPad, top, bottomPad;
};

struct MenuItemRow {
    const char* picture; // the highlight shown while the item is selected
    uint16_t x, y;       // where the highlight stands
    ItemBox box;
};

// Rows by item number (index 0 unused).
inline constexpr MenuItemRow kMainMenuItems[8] = {
    {},
    {"Start", 189, 186, {189, 189, 186, 186}},
    {"Opt", 189, 242, {189, 189, 242, 242}},
    {"HScores", 189, 300, {189, 189, 300, 300}},
    {"Help", 189, 356, {189, 189, 356, 356}},
    {"Visit", 189, 414, {189, 189, 414, 414}},
    {"Exit", 189, 471, {189, 189, 471, 471}},
    {"BMP", 190, 129, {189, 189, 129, 129}},
};
// The main menu from the top down: the order of the keys and of the hit tests.
inline constexpr std::array<int, 7> kMainMenuOrder = {
    main_menu::Network, main_menu::Start, main_menu::Options, main_menu::HiScores,
    main_menu::Help,    main_menu::Visit, main_menu::Exit,
};

constexpr bool EveryMainItemOnceInOrder() {
    for (int item = main_menu::Start; item <= main_menu::Network; ++item) {
        int seen = 0;
        for (int o : kMainMenuOrder)
            seen += o == item;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(EveryMainItemOnceInOrder(), "the key order walks every main-menu item once");

// The list screens' boxes reach 20 pixels round their pictures.
inline constexpr MenuItemRow kScoresItems[4] = {
    {},
    {"Clear", 21, 461, {1, 41, 441, 481}},
    {"World", 243, 459, {223, 263, 439, 479}},
    {"HScrBack", 24, 518, {4, 44, 498, 538}},
};
// "Next" reaches up to the row of "Previos", above its own picture.
inline constexpr MenuItemRow kHelpItems[4] = {
    {},
    {"Previos", 27, 462, {7, 47, 442, 482}},
    {"Next", 346, 465, {326, 366, 442, 482}},
    {"HelpBack", 24, 526, {4, 44, 506, 546}},
};

// The options' only picture, "back"; it is held in the first highlight slot
// and its box is narrower on the right than the other screens' back boxes.
inline constexpr MenuItemRow kOptionsBack = {"OptBack", 24, 466, {4, 4, 446, 486}};
inline constexpr int kOptionsBackSlot = 1;

} // namespace vv
