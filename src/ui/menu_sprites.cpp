/*
 * Constructs the menu's fixed picture sprites: TMenuPicture finds its picture by name, takes its
 * size, and sets place, layer and visibility with collisions off; each subclass only fixes those
 * values for its kind.
 */
#include "ui/menu_sprites.h"

namespace vv {

TMenuPicture::TMenuPicture(TSprite* parent, TPictureCollection& pictures, std::string_view name, int x, int y,
                           int z, bool visible)
    : TImageSprite(parent) {
    ImageItem = &pictures.Find(name);
    Width = ImageItem->Width();
    Height = ImageItem->Height();
    X = x;
    Y = y;
    SetZ(z);
    Visible = visible;
    CanCollide = false;
}

TFonB::TFonB(TSprite* parent, TPictureCollection& pictures, std::string_view name)
    // The lobby's panel art sits one pixel higher than every other panel.
    : TMenuPicture(parent, pictures, name, 19, name == "FonMP" ? 134 : 135, kPanelZ, true) {}

TMenuB::TMenuB(TSprite* parent, TPictureCollection& pictures, uint16_t x, uint16_t y, std::string_view name)
    : TMenuPicture(parent, pictures, name, x, y, kHighlightZ, false) {}

// The page number is appended in decimal, so page 3 loads "Hlp3".
THlp::THlp(TSprite* parent, TPictureCollection& pictures, int page)
    : TMenuPicture(parent, pictures, "Hlp" + std::to_string(page), 19, 187, kHighlightZ, true) {}

TAsk::TAsk(TSprite* parent, TPictureCollection& pictures, std::string_view name)
    : TMenuPicture(parent, pictures, name, 210, 170, kDialogZ, true) {}

} // namespace vv
