#pragma once
// The root of the sprite tree and the component the main window holds.

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "sprites/sprite.h"

namespace vv {

// The game an engine belongs to. The main window derives from it, so sprites
// reach their game through Engine()->Owner without globals.
struct EngineOwner {
    virtual ~EngineOwner() = default;
};

class TSpriteEngine : public TSprite {
  public:
    explicit TSpriteEngine(EngineOwner* owner = nullptr);
    ~TSpriteEngine() override;

    EngineOwner* Owner;

    int32_t SpriteCount = 0; // sprites created under it minus those destroyed
    int32_t HitCount = 0;
    bool HitStop = false;
    TRect HitRect;
    TSprite* HitSprite = nullptr;
    int32_t DrawCount = 0;
    SDL_Surface* Surface = nullptr;
    TRect SurfaceRect;

    const std::vector<TSprite*>& DeadList() const { return deadList_; }
    // Frees every killed sprite, the last killed first.
    void FreeDead();
    // Attaches the surface to draw on (or none); the engine takes its size.
    void SetSurface(SDL_Surface* surface);
    // Draws the tree, counting the rendered sprites in DrawCount.
    void Draw();

  private:
    friend class TSprite;
    std::vector<TSprite*> deadList_;
};

// The main window's sprite engine component: owns the root and draws on the
// display's back surface.
class TDXSpriteEngine {
  public:
    explicit TDXSpriteEngine(EngineOwner* owner = nullptr, Display* display = nullptr)
        : DXDraw(display), engine_(std::make_unique<TSpriteEngine>(owner)) {}

    Display* DXDraw;
    TSpriteEngine& Engine() { return *engine_; }

    void Move(int moveCount) { engine_->MoveTree(moveCount); }
    void Dead() { engine_->FreeDead(); }
    // Draws while the display can; follows the display's back surface.
    void Draw();

  private:
    std::unique_ptr<TSpriteEngine> engine_;
};

} // namespace vv
