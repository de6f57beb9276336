/*
 * Builds and removes the sprites of the game list and the room. Both screens reuse the MenuButtons
 * slots by item number, killing what a slot held before filling it.
 */
#include "ui/lobby_screens.h"

#include "ui/lobby_items.h"

namespace vv {

void CreateLobbyScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.LobbyPanel);
    menu.LobbyPanel = Spawn<TFonB>(c.root, c.pictures, "FonMP");
    for (int i = 1; i <= kLobbyItemCount; ++i) {
        const LobbyItemRow& p = kLobbyItems[i];
        KillRef(menu.MenuButtons[size_t(i)]);
        // A row without a picture (the internet switch) leaves its slot empty, because that switch
        // is drawn as text.
        if (p.picture) menu.MenuButtons[size_t(i)] = Spawn<TMenuB>(c.root, c.pictures, p.x, p.y, p.picture);
    }
}

void CreateRoomScreen(const MenuCanvas& c, MenuState& menu, LobbyState& lobby) {
    KillRef(lobby.RoomPanel);
    lobby.RoomPanel = Spawn<TFonB>(c.root, c.pictures, "FonMP2");
    for (int i = 1; i <= kRoomItemCount; ++i) {
        const LobbyItemRow& p = kRoomItems[i];
        KillRef(menu.MenuButtons[size_t(i)]);
        menu.MenuButtons[size_t(i)] = Spawn<TMenuB>(c.root, c.pictures, p.x, p.y, p.picture);
    }
}

void RemoveRoomScreen(MenuState& menu, LobbyState& lobby) {
    KillRef(lobby.RoomPanel);
    // Only the room's slots 1 to 4 are killed, along with its panel.
    KillHighlights(menu, 1, kRoomItemCount);
}

} // namespace vv
