#pragma once
// The items of the lobby's two screens, the game list and the room, declared
// once: each screen's items by name, and a row per item with its highlight
// picture, where it stands, where the pointer selects it and the help line it
// asks for. The sprites, the pointer's hit tests, the keys and the actions
// all read these. Also the numbers of the help lines themselves.

#include <array>
#include <cstdint>

#include "ui/menu_items.h"

namespace vv {

// The help lines under the lobby's screens (`LobbyState::Hint`). The game
// list and the room share the numbers 1 to 3 with their own words; the
// numbers are those the screens always used, so a test may still name one.
enum LobbyHint : uint8_t {
    kHintNone = 0,
    // The game list.
    kHintCreateGame = 1,
    kHintJoin = 2,
    kHintCreate = 3,
    kHintSessionName = 4,
    kHintPlayerName = 5,
    kHintRelist = 6,
    kHintDirectAddress = 7,
    kHintBackToMenu = 8,
    kHintChooseGameAndName = 9,
    kHintNameGameAndPlayer = 10,
    kHintGames = 11,
    // Why a join did nothing.
    kHintInPlay = 12,
    kHintFull = 13,
    kHintGone = 14,
    kHintNoAnswer = 15,
    // The switch that lists a created game on the internet.
    kHintAnnounce = 16,
    // The room.
    kHintPressReady = 1,
    kHintSetRounds = 2,
    kHintBackToList = 3,
    // Why a start or a click on the round count did nothing.
    kHintOnlyHostStarts = 20,
    kHintNotAllReady = 21,
    kHintHostSetsRounds = 22,
};

// The game list's items. The two name fields are items too: the keys stop on
// them; their slots hold copies of the buttons below and stay hidden. The
// switch that lists a created game on the internet is drawn as text and has
// no picture; it came last, so the others keep their numbers.
namespace lobby_menu {
enum Item : int { Join = 1, Create, SessionName, PlayerName, Relist, DirectAddress, Back, Announce };
}
// The room's items.
namespace room_menu {
enum Item : int { Start = 1, Ready, Rounds, Back };
}

struct LobbyItemRow {
    const char* picture; // the highlight shown while the item is selected; none: drawn as text
    uint16_t x, y;       // where the highlight stands
    // Where the pointer selects the item; the name fields have no box here
    // (they are text frames, hit by their own rule).
    bool boxed;
    ItemBox box;
    LobbyHint hint;   // the help line while the item is selected
    bool pointerHint; // the pointer in the box shows it too (else leaves the line)
};

// Every button box is its picture grown by 20 pixels on each side.
// Rows by item number (index 0 unused).
inline constexpr LobbyItemRow kLobbyItems[9] = {
    {},
    {"BJoin", 450, 192, true, {430, 470, 172, 212}, kHintJoin, true},
    {"BCreate", 450, 245, true, {430, 470, 225, 265}, kHintCreate, true},
    {"BUpdate", 19, 461, false, {}, kHintSessionName, true},
    {"BDirect", 318, 459, false, {}, kHintPlayerName, true},
    {"BUpdate", 19, 461, true, {-1, 39, 441, 481}, kHintRelist, true},
    {"BDirect", 318, 459, true, {298, 338, 439, 479}, kHintDirectAddress, true},
    {"MPBack", 24, 518, true, {4, 44, 498, 538}, kHintBackToMenu, true},
    {nullptr, 0, 0, false, {}, kHintAnnounce, true},
};
// The room's buttons; Start and Ready keep the line about getting ready,
// which the pointer does not bring back.
inline constexpr LobbyItemRow kRoomItems[5] = {
    {},
    {"BStart", 445, 194, true, {425, 465, 174, 214}, kHintPressReady, false},
    {"BReady", 445, 254, true, {425, 465, 234, 274}, kHintPressReady, false},
    {"BRndCnt", 19, 470, true, {-1, 39, 450, 490}, kHintSetRounds, true},
    {"MPBack", 24, 518, true, {4, 44, 498, 538}, kHintBackToList, true},
};
inline constexpr int kLobbyItemCount = lobby_menu::Announce;
inline constexpr int kRoomItemCount = room_menu::Back;

// The order of the keys and of the hit tests: top down, as numbered.
inline constexpr std::array<int, 8> kLobbyOrder = {
    lobby_menu::Join,   lobby_menu::Create,        lobby_menu::SessionName, lobby_menu::PlayerName,
    lobby_menu::Relist, lobby_menu::DirectAddress, lobby_menu::Announce,    lobby_menu::Back,
};
// Where the internet switch stands and the pointer selects it: under the
// name fields, level with "Назад".
struct TextItemBox {
    int left, right, top, bottom;
};
inline constexpr TextItemBox kAnnounceBox{465, 750, 506, 548};
inline constexpr std::array<int, 4> kRoomOrder = {room_menu::Start, room_menu::Ready, room_menu::Rounds,
                                                  room_menu::Back};

template <std::size_t N> constexpr bool EveryItemOnce(const std::array<int, N>& order, int count) {
    if (int(N) != count) return false;
    for (int item = 1; item <= count; ++item) {
        int seen = 0;
        for (int o : order)
            seen += o == item;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(EveryItemOnce(kLobbyOrder, kLobbyItemCount), "the keys walk every game-list item once");
static_assert(EveryItemOnce(kRoomOrder, kRoomItemCount), "the keys walk every room item once");

} // namespace vv
