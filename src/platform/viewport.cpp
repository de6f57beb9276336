#include "platform/viewport.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace vv {

Viewport PictureViewport(int outputW, int outputH, bool scaled) {
    outputW = std::max(outputW, 0);
    outputH = std::max(outputH, 0);
    Viewport v;
    if (!scaled) {
        v.w = kScreenWidth;
        v.h = kScreenHeight;
    } else if (int64_t(outputW) * kScreenHeight <= int64_t(outputH) * kScreenWidth) {
        // Narrower than 4:3: full width, bars above and below.
        v.w = outputW;
        v.h = int(int64_t(outputW) * kScreenHeight / kScreenWidth);
    } else {
        v.h = outputH;
        v.w = int(int64_t(outputH) * kScreenWidth / kScreenHeight);
    }
    v.x = (outputW - v.w) / 2;
    v.y = (outputH - v.h) / 2;
    return v;
}

void OutputToPicture(const Viewport& view, int ox, int oy, int& px, int& py) {
    if (view.w <= 0 || view.h <= 0) {
        px = py = 0;
        return;
    }
    const int64_t rx = int64_t(ox - view.x) * kScreenWidth;
    const int64_t ry = int64_t(oy - view.y) * kScreenHeight;
    // Floor division so that positions left of or above the picture do not round towards it.
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    px = int(std::clamp<int64_t>(floorDiv(rx, view.w), 0, kScreenWidth - 1));
    py = int(std::clamp<int64_t>(floorDiv(ry, view.h), 0, kScreenHeight - 1));
}

void PictureToOutput(const Viewport& view, int px, int py, int& ox, int& oy) {
    // The centre of the picture pixel, so that mapping back lands on the same pixel.
    ox = view.x + int((int64_t(px) * 2 + 1) * view.w / (2 * kScreenWidth));
    oy = view.y + int((int64_t(py) * 2 + 1) * view.h / (2 * kScreenHeight));
}

} // namespace vv
