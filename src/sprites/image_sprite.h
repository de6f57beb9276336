#pragma once
// The sprite that shows a pattern of a picture entry; every sprite kind of
// the game derives from it.

#include "sprites/picture_list.h"
#include "sprites/sprite.h"

namespace vv {

class TImageSprite : public TSprite {
  public:
    explicit TImageSprite(TSprite* parent) : TSprite(parent) {}

    int32_t FrameCount = 0;
    bool FrameLooped = false;
    int32_t FramePos = 0;
    double FrameSpeed = 0; // frames per move unit
    int32_t FrameStart = 0;
    TPictureCollectionItem* ImageItem = nullptr;
    bool PixelExact = false;
    bool Wrap = false;
    bool Transparent = true;

    void Render() override;
    void Step(int moveCount) override;
};

} // namespace vv
