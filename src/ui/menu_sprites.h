#pragma once
// The sprites menu screens are made of. None of them moves or collides: they
// are pictures from the menu picture list laid at fixed places, and the
// screen's texts are written over them each frame.

#include <cstdint>
#include <string>
#include <string_view>

#include "sprites/image_sprite.h"
#include "sprites/picture_list.h"

namespace vv {

// Z order of the menu layers, back to front: sea background, panel,
// highlights and help page, question dialog.
inline constexpr int kMenuBackgroundZ = -10;
inline constexpr int kPanelZ = -5;
inline constexpr int kHighlightZ = 0;
inline constexpr int kDialogZ = 11;

// A sprite showing one picture of the list, sized to its pattern. A missing
// picture raises the list's own error.
class TMenuPicture : public TImageSprite {
  public:
    TMenuPicture(TSprite* parent, TPictureCollection& pictures, std::string_view name, int x, int y, int z,
                 bool visible);
};

// The panel of a sub-screen ("FonOpt", "FonHScr", "FonHelp", "FonMP", ...).
class TFonB : public TMenuPicture {
  public:
    TFonB(TSprite* parent, TPictureCollection& pictures, std::string_view name);
};

// The highlighted form of one menu item; made hidden, shown when selected.
class TMenuB : public TMenuPicture {
  public:
    TMenuB(TSprite* parent, TPictureCollection& pictures, uint16_t x, uint16_t y, std::string_view name);
};

// One page of the help screen: the picture "Hlp" + page number.
class THlp : public TMenuPicture {
  public:
    THlp(TSprite* parent, TPictureCollection& pictures, int page);
};

// The frame behind a question ("Qtns").
class TAsk : public TMenuPicture {
  public:
    TAsk(TSprite* parent, TPictureCollection& pictures, std::string_view name);
};

} // namespace vv
