#pragma once
// Enemy fish and hazards: they cross the sea horizontally; the player eats
// the fish that are small enough and swallows hazards for their effects.

#include <cstdint>

#include "world/sea_sprite.h"

namespace vv {

class TPlayer;

class TFish : public SeaSprite {
  public:
    // Zero arguments are drawn: the kind when `kind` is 0; direction, speed
    // and height when `speed` is 0 (and the multiplayer host announces it).
    TFish(TSprite* parent, int32_t speed, int32_t y, uint8_t kind);

    void Collide(TSprite* other, bool& stop) override;
    void Render() override;
    void Step(int moveCount) override;

    int32_t SwimFrame = 0;
    int32_t Speed = 0;
    int32_t MoveTicks = 0;
    uint32_t SpawnLevel = 0;
    uint32_t Slot = 0;
    int32_t EatenBy = 0;
    uint8_t SizeDivisor = 1;
    uint8_t Kind = 1;
    bool BeingEaten = false;
    bool Eating = false;
};

class TObj : public SeaSprite {
  public:
    TObj(TSprite* parent, int32_t speed, int32_t y, uint8_t kind);

    void Collide(TSprite* other, bool& stop) override;
    void Render() override;
    void Step(int moveCount) override;

    int32_t SwimFrame = 0;
    int32_t Speed = 0;
    int32_t EatenBy = 0;
    int32_t MoveTicks = 0;
    uint32_t SpawnLevel = 0;
    uint8_t SizeDivisor = 1;
    uint8_t Kind = 1;
    bool Taken = false;

  private:
    void ApplyEffect(TPlayer& player);
};

} // namespace vv
