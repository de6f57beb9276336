/*
 * Finds the game a sea sprite belongs to and loads its pictures: SeaOf climbs from a parent sprite
 * to its engine's owner, and the two picture setters point ImageItem at a named list entry and
 * copy its size.
 */
#include "world/sea_sprite.h"

#include <stdexcept>

namespace vv {

SeaContext& SeaOf(TSprite* parent) {
    TSpriteEngine* engine = parent ? parent->Engine() : nullptr;
    // A parent that reports no engine may be the engine itself, as for sprites made straight under
    // it; a null parent falls through to the throw.
    if (!engine) engine = dynamic_cast<TSpriteEngine*>(parent);
    auto* sea = engine ? dynamic_cast<SeaContext*>(engine->Owner) : nullptr;
    if (!sea) throw std::logic_error("a sea sprite needs an engine owned by a sea game");
    return *sea;
}

void SeaSprite::UseGamePicture(std::string_view name) {
    ImageItem = &sea_.GamePictures().Items.Find(name);
    Width = ImageItem->Width();
    Height = ImageItem->Height();
}

void SeaSprite::UseMenuPicture(std::string_view name) {
    ImageItem = &sea_.MenuPictures().Items.Find(name);
    Width = ImageItem->Width();
    Height = ImageItem->Height();
}

} // namespace vv
