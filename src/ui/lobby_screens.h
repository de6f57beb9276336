#pragma once
// The sprites of the lobby's two screens: the game list "MP" and the room
// "MP2", built on the menu classes.

#include "ui/lobby_state.h"
#include "ui/menu_screens.h"

namespace vv {

// The game list's panel and its seven items; items 3 and 4 stand for the two
// name fields and stay hidden.
void CreateLobbyScreen(const MenuCanvas& c, MenuState& menu);
// The room's panel and its four items.
void CreateRoomScreen(const MenuCanvas& c, MenuState& menu, LobbyState& lobby);
// Removes the room's panel and items.
void RemoveRoomScreen(MenuState& menu, LobbyState& lobby);

} // namespace vv
