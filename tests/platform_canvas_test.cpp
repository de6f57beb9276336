/*
 * Checks TtfCanvas text, rectangle and picture drawing on a 32-bit software surface that the
 * fixture creates for each test and frees in TearDown. Each test clears the surface to black,
 * draws, and then judges the result only by reading pixels back. Inked finds the bounding box of
 * the non-black pixels, and Snapshot captures every pixel so that two drawings can be compared
 * whole. Fonts come from the game folder; one test points a canvas at a folder with no fonts and
 * checks that it then draws and measures nothing.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/cp1251.h"
#include "platform/ttf_canvas.h"

namespace vv {
namespace {

struct CanvasTest : ::testing::Test {
    // Declared before canvas, so the surface exists by the time the canvas member is built on it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
    TtfCanvas canvas{surface, VV_GAME_DIR};

    void TearDown() override { SDL_FreeSurface(surface); }
    // pitch is in bytes and rows may be padded, so pitch / 4 gives the pixel stride. The mask
    // drops the top byte, which RGB888 leaves unused, so colours compare as 0xRRGGBB.
    Uint32 Pixel(int x, int y) const {
        return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x] & 0xFFFFFF;
    }
    // Filling with 0 makes every non-zero pixel count as ink in Pixel and Inked.
    void Clear() { SDL_FillRect(surface, nullptr, 0); }
    // The box holding every non-black pixel; w = 0 when there is none.
    SDL_Rect Inked() const {
        // The box starts inverted, and x1 = -1 means no ink was found. For a single lit pixel at
        // (5, 7), the result is {5, 7, 1, 1}.
        int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (Pixel(x, y))
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // The pixels are stored row by row, so two snapshots are equal only if every pixel matches.
    std::vector<Uint32> Snapshot() const {
        std::vector<Uint32> all;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                all.push_back(Pixel(x, y));
        return all;
    }
};

TEST_F(CanvasTest, RussianTextIsDrawnAtItsPlaceInItsColour) {
    Clear();
    canvas.SetBrushClear(true);
    canvas.SetFont("DS Goose", 45, false);
    canvas.SetFontColor(kWhite);
    canvas.TextOut(320, 200, Utf8ToCp1251("Пауза"));
    const SDL_Rect ink = Inked();
    ASSERT_GT(ink.w, 0);
    EXPECT_GE(ink.x, 320);
    EXPECT_GE(ink.y, 200);
    // FontPixelHeight(45) is 60 (see the FontSize test), so the ink must start above y = 260.
    EXPECT_LT(ink.y, 200 + FontPixelHeight(45));
    // The ink lies within the advance width, short of it by the side bearings at most.
    const int advance = canvas.TextWidth(Utf8ToCp1251("Пауза"));
    // The 4 pixels of slack allow for side bearings that reach past the advance.
    EXPECT_LE(ink.w, advance + 4);
    // The lower bound catches text where only some of the letters were drawn.
    EXPECT_GT(ink.w, advance * 3 / 4);
    bool white = false;
    // Anti-aliased edges are grey, so one pure white pixel is enough; the loops stop at the first
    // one.
    for (int y = ink.y; y < ink.y + ink.h && !white; ++y)
        for (int x = ink.x; x < ink.x + ink.w && !white; ++x)
            white = Pixel(x, y) == 0xFFFFFF;
    EXPECT_TRUE(white);

    // Cyrillic letters have real shapes: two different words do not draw alike.
    const auto pause = Snapshot();
    Clear();
    // The font, colour and brush set above stay in effect for this second draw.
    canvas.TextOut(320, 200, Utf8ToCp1251("Фокус"));
    EXPECT_NE(Snapshot(), pause);
}

TEST_F(CanvasTest, TextWidthFollowsTextSizeStyleAndFont) {
    const std::string word = Utf8ToCp1251("Рекорды");
    canvas.SetFont("DS Goose", 16, false);
    const int regular = canvas.TextWidth(word);
    EXPECT_GT(regular, 0);
    // Width grows with the length of the text, and empty text measures zero.
    EXPECT_GT(canvas.TextWidth(word + word), regular);
    EXPECT_EQ(canvas.TextWidth(""), 0);
    // Bold and a larger size each make the same word wider than regular 16 points.
    canvas.SetFont("DS Goose", 16, true);
    EXPECT_GT(canvas.TextWidth(word), regular);
    canvas.SetFont("DS Goose", 22, false);
    EXPECT_GT(canvas.TextWidth(word), regular);
    canvas.SetFont("Arial", 16, false);
    EXPECT_NE(canvas.TextWidth(word), regular);
    canvas.SetFont("ds goose", 16, false); // names are matched as Windows does, in any case
    EXPECT_EQ(canvas.TextWidth(word), regular);
}

TEST_F(CanvasTest, CachedTextDrawsTheSameAndTheCacheIsBounded) {
    // The last argument bounds the cache at four texts, which is the count checked after the loop
    // below.
    TtfCanvas small(surface, VV_GAME_DIR, 4);
    small.SetBrushClear(true);
    small.SetFont("Arial", 12, true);
    small.SetFontColor(kRed);
    Clear();
    small.TextOut(25, 557, Utf8ToCp1251("Игры."));
    const auto first = Snapshot();
    Clear();
    // The second draw of the same text, font and colour can come from the cache, so the equal
    // snapshot shows that cached text draws identically.
    small.TextOut(25, 557, Utf8ToCp1251("Игры."));
    EXPECT_EQ(Snapshot(), first);
    // Twenty distinct strings overflow the four slots, yet the count stays at the bound.
    for (int i = 0; i < 20; ++i)
        small.TextOut(0, 0, std::to_string(i));
    EXPECT_EQ(small.CachedTexts(), 4u);
    // The colour is part of what is cached.
    Clear();
    small.SetFontColor(kWhite);
    small.TextOut(25, 557, Utf8ToCp1251("Игры."));
    // A red rendering must not be reused for white, so the key must include the colour.
    EXPECT_NE(Snapshot(), first);
}

TEST_F(CanvasTest, OpaqueBrushFillsBehindText) {
    Clear();
    // With an opaque brush, a white box is filled behind the text from its origin, so even black
    // text marks (100, 100).
    canvas.SetBrushClear(false);
    canvas.SetFont("Arial", 16, false);
    canvas.SetFontColor(kBlack);
    canvas.TextOut(100, 100, "OK");
    EXPECT_EQ(Pixel(100, 100), 0xFFFFFFu);
    canvas.SetBrushClear(true);
    Clear();
    canvas.TextOut(100, 100, "OK");
    EXPECT_EQ(Inked().w, 0); // black on black with a clear brush
}

// The rectangle runs from (10, 10) to (20, 15) with the right and bottom edges exclusive. A
// width-1 pen inks x 10..19 and y 10..14. A width-3 pen spreads one pixel either side of each
// edge, so 9..11 and 18..20 are inked but 12 and 21 are not. Width 0 draws like width 1.
TEST_F(CanvasTest, PenRectangleOutlinesCentredOnTheBorder) {
    struct Case {
        int width;
        int x, y;
        bool inked;
    } cases[] = {
        {1, 10, 10, true},  {1, 19, 14, true}, {1, 19, 10, true},  {1, 20, 15, false}, {1, 9, 10, false},
        {1, 15, 12, false}, {3, 9, 9, true},   {3, 11, 11, true},  {3, 12, 12, false}, {3, 20, 15, true},
        {3, 21, 15, false}, {3, 8, 8, false},  {3, 15, 12, false}, {0, 10, 10, true},  {0, 11, 11, false},
    };
    for (const Case& c : cases) {
        Clear();
        canvas.SetPen(kWhite, c.width);
        canvas.Rectangle(10, 10, 20, 15);
        EXPECT_EQ(Pixel(c.x, c.y) != 0, c.inked) << "width " << c.width << " at " << c.x << "," << c.y;
    }
    // Reversed corners and a frame hanging off every edge are drawn safely.
    Clear();
    canvas.SetPen(kWhite, 3);
    // Swapped corners are put in order, giving the same frame as (10, 10, 20, 15).
    canvas.Rectangle(20, 15, 10, 10);
    EXPECT_NE(Pixel(10, 10), 0u);
    // Every side of this frame lies off the surface, so nothing inside is touched.
    canvas.Rectangle(-5, -5, 900, 700);
    EXPECT_EQ(Pixel(0, 300), 0u);
    // This frame is centred on the surface's own border, so the outermost row and column on each
    // side get ink while the middle stays black.
    canvas.Rectangle(0, 0, kScreenWidth, kScreenHeight);
    EXPECT_NE(Pixel(0, 300), 0u);
    EXPECT_NE(Pixel(799, 300), 0u);
    EXPECT_NE(Pixel(400, 599), 0u);
    EXPECT_EQ(Pixel(400, 300), 0u);
}

TEST_F(CanvasTest, DrawCopiesTheWholePictureIgnoringTransparency) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGB888);
    static_cast<Uint32*>(picture->pixels)[0] = 0x00FF00;
    static_cast<Uint32*>(picture->pixels)[1] = 0x0000FF;
    // The colour key marks the green pixel as transparent, yet Draw must still copy it.
    SDL_SetColorKey(picture, SDL_TRUE, 0x00FF00);
    Clear();
    canvas.Draw(10, 0, picture);
    EXPECT_EQ(Pixel(10, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(11, 0), 0x0000FFu);
    Uint32 key = 0;
    // After the copy, the picture still has its colour key set to green.
    EXPECT_EQ(SDL_GetColorKey(picture, &key), 0); // the picture keeps its own settings
    EXPECT_EQ(key, 0x00FF00u);
    // A null picture is passed to check that Draw returns without drawing.
    canvas.Draw(0, 0, nullptr);
    SDL_FreeSurface(picture);
}

TEST(CanvasWithoutFonts, DrawsNothingAndMeasuresZero) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(surface, nullptr, 0);
    // Stderr is captured so that any message about the missing fonts stays out of the test log.
    testing::internal::CaptureStderr();
    TtfCanvas canvas(surface, "/nonexistent/folder");
    canvas.SetFont("DS Goose", 16, true);
    canvas.SetFontColor(kWhite);
    canvas.TextOut(0, 0, "x");
    EXPECT_EQ(canvas.TextWidth("x"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<Uint32*>(surface->pixels)[0] & 0xFFFFFF, 0u);
    SDL_FreeSurface(surface);
}

// Pixels are about four thirds of the point size. For example, 16 points is 21.33 pixels, given as
// 21, and 22 points is 29.33, given as 29.
TEST(FontSize, PointsMapToPixelsAtNinetySixDpi) {
    EXPECT_EQ(FontPixelHeight(12), 16);
    EXPECT_EQ(FontPixelHeight(16), 21);
    EXPECT_EQ(FontPixelHeight(22), 29);
    EXPECT_EQ(FontPixelHeight(45), 60);
}

} // namespace
} // namespace vv
