#pragma once
// The kinds of screen the menu input rules tell apart. Each scene's row in
// ui/scenes.h names its kind.

namespace vv {

enum class Screen {
    Other,    // the game itself, name entry, and anything without menu items
    Menu,     // the main menu: items 7, 1, 2, ..., 6 from the top
    Options,  // four rows and a back item
    HiScores, // three items
    Help,     // three items
    Question, // the yes/no questions "Exit?", "ExitGame?", "Send", "Clear?"
    Lobby,    // the game list "MP": seven items, two of them text fields
    Room,     // the room "MP2": four items
};

} // namespace vv
