#pragma once
// What the lobby keeps between its screens: the game list as last built, the
// chosen row and the help line. The round count and the typed round text live
// in the sea state and the text-entry state, which the receive handler also
// writes; the names live in the settings record.

#include <array>
#include <cstdint>
#include <string>

#include "platform/short_string.h"
#include "sprites/sprite.h"
#include "ui/menu_sprites.h"

namespace vv {

struct LobbyState {
    static constexpr int kRows = 10;
    static constexpr uint8_t kNoRow = 255;

    // Names shown in the game list, row 0 first (Windows-1251). A row whose
    // text ends in "1" is a session found in play.
    std::array<std::string, kRows> GameTable{};
    // The chosen row, 0..9; kNoRow when none.
    uint8_t SelectedRow = 0;
    // The row under the pointer.
    uint8_t HoverRow = 0;
    // Which help line the lobby screens show.
    uint8_t Hint = 0;
    // The room's frame sprite while "MP2" is on show.
    SpriteRef<TFonB> RoomPanel;
};

} // namespace vv
