#pragma once
// The base of every sea-world sprite: an image sprite that knows its game.

#include <string_view>

#include "sprites/image_sprite.h"
#include "ui/scenes.h"
#include "world/sea_context.h"

namespace vv {

class SeaSprite : public TImageSprite {
  public:
    explicit SeaSprite(TSprite* parent) : TImageSprite(parent), sea_(SeaOf(parent)) {}

    SeaContext& Sea() const { return sea_; }
    SeaState& State() const { return sea_.Sea(); }
    bool InScene(SceneId scene) const { return sea_.SceneOnShow() == scene; }
    // The sea is in play: the game's scene, or in multiplayer also the leave
    // question, which holds nobody else's round still.
    bool SeaLive() const {
        return InScene(SceneId::Game) || (InScene(SceneId::ExitGame) && !State().SinglePlayer);
    }

    // Shows a picture of the game list (or the menu list) and takes its size.
    void UseGamePicture(std::string_view name);
    void UseMenuPicture(std::string_view name);

  private:
    SeaContext& sea_;
};

} // namespace vv
