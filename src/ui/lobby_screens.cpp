#include "ui/lobby_screens.h"

namespace vv {

namespace {
constexpr MenuItemPlace kListItems[8] = {
    {nullptr, 0, 0},       {"BJoin", 450, 192},  {"BCreate", 450, 245}, {"BUpdate", 19, 461},
    {"BDirect", 318, 459}, {"BUpdate", 19, 461}, {"BDirect", 318, 459}, {"MPBack", 24, 518},
};
constexpr MenuItemPlace kRoomItems[5] = {
    {nullptr, 0, 0}, {"BStart", 445, 194}, {"BReady", 445, 254}, {"BRndCnt", 19, 470}, {"MPBack", 24, 518},
};
} // namespace

void CreateLobbyScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.LobbyPanel);
    menu.LobbyPanel = Spawn<TFonB>(c.root, c.pictures, "FonMP");
    for (int i = 1; i <= 7; ++i) {
        const MenuItemPlace& p = kListItems[i];
        KillRef(menu.MenuButtons[size_t(i)]);
        menu.MenuButtons[size_t(i)] = Spawn<TMenuB>(c.root, c.pictures, p.x, p.y, p.picture);
    }
}

void CreateRoomScreen(const MenuCanvas& c, MenuState& menu, LobbyState& lobby) {
    KillRef(lobby.RoomPanel);
    lobby.RoomPanel = Spawn<TFonB>(c.root, c.pictures, "FonMP2");
    for (int i = 1; i <= 4; ++i) {
        const MenuItemPlace& p = kRoomItems[i];
        KillRef(menu.MenuButtons[size_t(i)]);
        menu.MenuButtons[size_t(i)] = Spawn<TMenuB>(c.root, c.pictures, p.x, p.y, p.picture);
    }
}

void RemoveRoomScreen(MenuState& menu, LobbyState& lobby) {
    KillRef(lobby.RoomPanel);
    KillHighlights(menu, 1, 4);
}

} // namespace vv
