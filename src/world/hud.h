#pragma once
// The HUD icons over the sea (lives, prey eaten, growth, the paralysis bonus)
// and the multiplayer results panel. The icons go with the game: once the
// scene is neither "Game" nor "ExitGame?" they kill themselves and draw
// nothing more.

#include <string_view>

#include "world/sea_sprite.h"

namespace vv {

class TPlayer;

class HudSprite : public SeaSprite {
  public:
    using SeaSprite::SeaSprite;
    void Render() final;

  protected:
    // Draws the icon for the local fish (null when there is none).
    virtual void DrawHud(SDL_Surface* surface, const TPlayer* local) = 0;
};

class TLifes : public HudSprite {
  public:
    explicit TLifes(TSprite* parent);

  protected:
    void DrawHud(SDL_Surface* surface, const TPlayer* local) override;
};

class TSklt1 : public HudSprite {
  public:
    explicit TSklt1(TSprite* parent);

  protected:
    void DrawHud(SDL_Surface* surface, const TPlayer* local) override;
};

class TSklt2 : public HudSprite {
  public:
    explicit TSklt2(TSprite* parent);

  protected:
    void DrawHud(SDL_Surface* surface, const TPlayer* local) override;
};

class TBonus : public HudSprite {
  public:
    explicit TBonus(TSprite* parent);
    // "MParalich" (the enemies are paralysed) or "Paralich" (the player is).
    void ShowPicture(std::string_view name) { UseGamePicture(name); }

  protected:
    void DrawHud(SDL_Surface* surface, const TPlayer* local) override;
};

class TTable : public SeaSprite {
  public:
    explicit TTable(TSprite* parent);
    void Render() override;
};

} // namespace vv
