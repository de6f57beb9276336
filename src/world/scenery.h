#pragma once
// The sea's furniture: the background with its seaweed, rising bubbles and
// the skeleton that ends a single-player game.

#include <array>
#include <cstdint>
#include <string>

#include "world/sea_sprite.h"

namespace vv {

class TVodorosl;

class TFon : public SeaSprite {
  public:
    // "Game" makes a sea background with seaweed; any other name is a plain picture.
    TFon(TSprite* parent, const std::string& name);
    // Kills the seaweed first, then the background.
    void KillWithSeaweed();

    std::array<SpriteRef<TVodorosl>, 3> Seaweed;
};

class TVodorosl : public SeaSprite {
  public:
    TVodorosl(TSprite* parent, int32_t x, int32_t y, const std::string& picture);
    void Step(int moveCount) override;

    uint8_t FrameDelay = 5;
};

class TPuzir : public SeaSprite {
  public:
    explicit TPuzir(TSprite* parent);
    void Step(int moveCount) override;

    uint8_t Wobble = 3;
    uint16_t HomeX = 0;
    int16_t SpawnLevel = 0;
    int8_t Drift = 1;
    uint8_t Rise = 1;
};

class TSkelet : public SeaSprite {
  public:
    explicit TSkelet(TSprite* parent);
    void Step(int moveCount) override;
};

} // namespace vv
