#pragma once
// Which menu item is selected and where a menu returns to. The menu sprites
// themselves join this struct with the menu screens.

namespace vv {

struct MenuState {
    int SelectedItem = 0;
    int MenuReturnItem = 0;
};

} // namespace vv
