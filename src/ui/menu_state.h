#pragma once
// Which menu item is selected, where a menu returns to, and the sprites of
// the screen on show. Slots hold handles that know when their sprite is gone,
// so a screen torn down elsewhere never leaves a dangling reference here.

#include <array>
#include <cstdint>

#include "sprites/image_sprite.h"
#include "sprites/sprite.h"
#include "ui/menu_sprites.h"

namespace vv {

struct MenuState {
    // Item 1..7 of the screen on show; questions use 1 = yes, 2 = no.
    int SelectedItem = 0;
    // The main-menu item selected when the main menu is built again.
    int MenuReturnItem = 0;
    // While set, a click acts only over a hover box.
    bool ClickNeedsHover = false;
    // Highlights of the current screen in slots 1..7 (slot 0 unused).
    std::array<SpriteRef<TMenuB>, 9> MenuButtons{};
    SpriteRef<TAsk> QuestionDialog;
    // Page on the help screen, 1 .. the settings' HelpPages.
    int HelpPage = 1;
    SpriteRef<THlp> HelpPageSprite;
    // The panel of each sub-screen.
    SpriteRef<TFonB> OptionsPanel;
    SpriteRef<TFonB> HiScoresPanel;
    SpriteRef<TFonB> HelpPanel;
    SpriteRef<TFonB> LobbyPanel;
};

} // namespace vv
