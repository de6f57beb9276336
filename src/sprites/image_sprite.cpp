/*
 * Draws a sprite's current pattern centred in its bounds, and advances its frame position by speed
 * times elapsed moves.
 */
#include "sprites/image_sprite.h"

#include <algorithm>
#include <cmath>

#include "sprites/sprite_engine.h"

namespace vv {

void TImageSprite::Render() {
    if (!ImageItem || !Engine()) return;
    const TRect r = GetBounds();
    const int dx = (Width - ImageItem->Width()) / 2, dy = (Height - ImageItem->Height()) / 2;
    ImageItem->Draw(Engine()->Surface, r.Left + dx, r.Top + dy, FramePos + FrameStart);
}

void TImageSprite::Step(int moveCount) {
    // Rounded half to even, as the default floating-point mode does.
    const double advance = std::nearbyint(moveCount * FrameSpeed);
    FramePos = int32_t(std::clamp<double>(FramePos + advance, INT32_MIN, INT32_MAX));
    if (FrameLooped) {
        // Negative positions wrap too: FramePos -1 with 4 frames gives ((-1 % 4) + 4) % 4 = 3.
        FramePos = FrameCount > 0 ? ((FramePos % FrameCount) + FrameCount) % FrameCount : 0;
    } else {
        // A one-shot animation stops at either end by zeroing its speed; with no frames the
        // position ends at 0.
        if (FramePos >= FrameCount) {
            FramePos = FrameCount - 1;
            FrameSpeed = 0;
        }
        if (FramePos < 0) {
            FramePos = 0;
            FrameSpeed = 0;
        }
    }
}

} // namespace vv
