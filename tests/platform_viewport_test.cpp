/*
 * Checks how the fixed 800×600 picture maps onto the window. Unscaled, PictureViewport places it
 * 1:1 and centred; scaled, it uses the largest centred 4:3 rectangle with bars. OutputToPicture
 * and PictureToOutput convert positions across that rectangle.
 */
#include <gtest/gtest.h>

#include "platform/viewport.h"

namespace vv {
namespace {

TEST(Viewport, PictureKeepsFourToThreeWithBars) {
    struct Case {
        int w, h;
        bool scaled;
        Viewport expected;
    } cases[] = {
        {800, 600, false, {0, 0, 800, 600}},
        {1024, 768, false, {112, 84, 800, 600}}, // windowed: 1:1, centred
        {1024, 768, true, {0, 0, 1024, 768}},
        {1920, 1080, true, {240, 0, 1440, 1080}}, // bars at the sides
        {1280, 1024, true, {0, 32, 1280, 960}},   // bars above and below
        {800, 600, true, {0, 0, 800, 600}},
        {0, 0, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // With 1920×1080 scaled, a height of 1080 allows a width of 1440, leaving (1920-1440)/2 =
        // 240 on each side; unscaled 1024×768 centres the picture at (112, 84).
        const Viewport v = PictureViewport(c.w, c.h, c.scaled);
        EXPECT_EQ(v, c.expected) << c.w << "x" << c.h << " scaled " << c.scaled << ": got " << v.x << ","
                                 << v.y << " " << v.w << "x" << v.h;
    }
}

TEST(Viewport, PointerMapsThroughScaleAndBars) {
    const Viewport full = PictureViewport(1920, 1080, true);
    struct Case {
        int ox, oy, px, py;
    } cases[] = {
        {240, 0, 0, 0},       {1679, 1079, 799, 599},
        {960, 540, 400, 300}, {100, 500, 0, 277}, // on the left bar: the picture's left edge
        {1900, 10, 799, 5},                       // on the right bar
        {-50, -50, 0, 0},                         // outside the window altogether
        {241, 1, 0, 0},                           // 1.35 output pixels per picture pixel
        {242, 2, 1, 1},
    };
    for (const Case& c : cases) {
        int px = -1, py = -1;
        // The bar offset is taken off and the rest scaled by 800/w and 600/h, truncated, and
        // clamped to the picture. For example, (242-240)·800/1440 = 1.11 gives 1, and x=100 on the
        // left bar gives 0.
        OutputToPicture(full, c.ox, c.oy, px, py);
        EXPECT_EQ(px, c.px) << c.ox << "," << c.oy;
        EXPECT_EQ(py, c.py) << c.ox << "," << c.oy;
    }
}

TEST(Viewport, WarpLandsBackOnTheSamePicturePixel) {
    for (Viewport v : {PictureViewport(800, 600, false), PictureViewport(1920, 1080, true),
                       PictureViewport(1280, 1024, true), PictureViewport(640, 480, true)}) {
        for (int px : {0, 1, 399, 400, 798, 799}) {
            for (int py : {0, 1, 299, 598, 599}) {
                int ox = 0, oy = 0, bx = -1, by = -1;
                PictureToOutput(v, px, py, ox, oy);
                OutputToPicture(v, ox, oy, bx, by);
                // A smaller output than the picture cannot hold every pixel apart.
                const int slack = v.w < 800 ? 1 : 0;
                EXPECT_NEAR(bx, px, slack) << v.w << " " << px << "," << py;
                EXPECT_NEAR(by, py, slack) << v.w << " " << px << "," << py;
            }
        }
    }
}

} // namespace
} // namespace vv
