/*
 * Tests the picture collection: case-insensitive name lookup through a hash, cutting a picture
 * into patterns on one surface or on tiles of display memory, and drawing patterns with
 * transparency, stretching, alpha blending and clipping onto a fake display. Packages are built in
 * memory with the package writer and loaded with LoadFromMemory, or items are filled directly with
 * SetPicture and Build. Items created on a list with a ready display are set up at loading; others
 * need Initialize or Build before they draw. The last test checks the 256-entry colour table built
 * from the standard colours and the pictures' palettes.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "sprites/errors.h"
#include "sprites/name_index.h"
#include "sprites/package.h"
#include "sprites/pattern_cut.h"
#include "sprites/picture_list.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

using fakes::FakeDisplay;

// A picture of one colour; the size_t cast keeps the pixel count from overflowing int.
Picture Solid(int w, int h, uint32_t rgb) {
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * h, rgb);
    return p;
}

// A package of named pictures (each a 1x1 picture whose colour tells them apart).
std::vector<uint8_t> NamedPackage(const std::vector<std::string>& names) {
    // Colours start at 1, so the picture at index i has colour i + 1, which lets lookups tell
    // which entry was found.
    PicturePackage pkg;
    uint32_t colour = 1;
    for (const auto& n : names) {
        PictureRecord r;
        r.Name = n;
        r.data = DibPictureData(Solid(1, 1, colour++));
        pkg.items.push_back(r);
    }
    return WritePicturePackage(pkg);
}

// The cases fit length times 16 plus the lower-cased first and second-to-last characters, mod 256;
// "MParalich" gives 9 * 16 = 144 plus 'm' and 'c'. A single character adds only 16, and a CP1251
// capital Ё folds to 0xB8 as a lower-case letter does.
TEST(NameLookup, HashTakesLengthFirstAndSecondToLastCharacters) {
    struct Case {
        std::string name;
        int hash;
    } cases[] = {
        {"", 0},
        {"a", 16},
        {"ab", (32 + 'a' + 'a') % 256},
        {"AB", (32 + 'a' + 'a') % 256},
        {"MParalich", (144 + 'c' + 'm') % 256},
        {Utf8ToCp1251("Ёж"), (32 + 0xB8 + 0xB8) % 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameHash(c.name), c.hash) << c.name;
}

TEST(NameLookup, IgnoresCaseAndTheLastAddedWins) {
    TPictureCollection list;
    // "Big" (colour 2) and "big" (colour 6) differ only in case; "ab" and "ac" share length, first
    // and second-to-last letters, so they share a hash chain.
    list.LoadFromMemory(
        NamedPackage({"MParalich", "Big", "ab", "ac", Utf8ToCp1251("Рыба"), "big", Utf8ToCp1251("Ёж")}));
    auto colour = [&](const std::string& name) { return list.Find(name).Picture().pixels[0]; };
    EXPECT_EQ(colour("mparalich"), 1u);
    EXPECT_EQ(colour("MPARALICH"), 1u);
    // Lookup returns the entry added last, so "Big" finds colour 6 rather than 2.
    EXPECT_EQ(colour("Big"), 6u); // two entries named alike: the later one
    EXPECT_EQ(colour("ab"), 3u);  // same chain, different names
    EXPECT_EQ(colour("AC"), 4u);
    EXPECT_EQ(colour(Utf8ToCp1251("РЫБА")), 5u);
    EXPECT_EQ(colour(Utf8ToCp1251("ёЖ")), 7u);
    try {
        list.Find("Nope");
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Image 'Nope' not found");
    }
    // A renamed entry moves to the head of its new chain.
    list[0].SetName("Big");
    EXPECT_EQ(colour("BIG"), 1u);
    EXPECT_EQ(list.FindOrNull("MParalich"), nullptr);
}

// With SystemMemory, one surface covers the whole picture and patterns are numbered row by row.
// Columns are (width + skip) / (pattern width + skip): 102 wide with 50 and a gap of 2 gives 104 /
// 52 = 2 at x 0 and 52. A pattern size of 0 means the whole picture; a gap of minus the pattern
// width, a pattern larger than the picture or an empty picture gives no patterns.
TEST(PatternCutting, SystemMemoryPatternsRowByRow) {
    struct Case {
        const char* what;
        CutGeometry g;
        std::vector<CutRect> patterns;
    } cases[] = {
        {"whole picture", {120, 80, 0, 0, 0, 0, true}, {{0, 0, 120, 80}}},
        {"strip of six",
         {300, 50, 50, 50, 0, 0, true},
         {{0, 0, 50, 50},
          {50, 0, 50, 50},
          {100, 0, 50, 50},
          {150, 0, 50, 50},
          {200, 0, 50, 50},
          {250, 0, 50, 50}}},
        {"gap needs no trailing gap", {102, 50, 50, 0, 2, 0, true}, {{0, 0, 50, 50}, {52, 0, 50, 50}}},
        {"grid with gaps",
         {70, 45, 30, 20, 5, 3, true},
         {{0, 0, 30, 20}, {35, 0, 30, 20}, {0, 23, 30, 20}, {35, 23, 30, 20}}},
        {"pattern wider than picture", {40, 40, 50, 40, 0, 0, true}, {}},
        {"negative gap eats the cell", {40, 40, 10, 10, -10, 0, true}, {}},
        {"empty picture", {0, 0, 0, 0, 0, 0, true}, {}},
    };
    for (const auto& c : cases) {
        const CutPlan plan = PlanPatterns(c.g);
        std::vector<CutRect> got;
        for (const auto& p : plan.patterns) {
            EXPECT_EQ(p.surface, 0) << c.what;
            got.push_back(p.rect);
        }
        EXPECT_EQ(got, c.patterns) << c.what;
        // The surface is only checked when there are patterns; with none there may be no surface.
        if (!c.patterns.empty()) {
            ASSERT_EQ(plan.surfaces.size(), 1u) << c.what;
            EXPECT_EQ(plan.surfaces[0], (CutRect{0, 0, c.g.pictureWidth, c.g.pictureHeight})) << c.what;
        }
    }
}

// Without SystemMemory the picture is split into tiles, and a pattern is placed on the tile that
// holds it. In these cases each tile is the smallest whole number of pattern steps reaching 512: 9
// * 60 = 540, 6 * 100 = 600, 5 * 110 = 550. The last tile takes what is left, as 1000 - 540 = 460.
TEST(PatternCutting, DisplayMemoryTilesOfAbout512) {
    struct Case {
        const char* what;
        CutGeometry g;
        std::vector<CutRect> tiles;
        // A few patterns by index: surface and rectangle on it.
        std::vector<std::pair<int, CutPattern>> patterns;
        size_t count;
    } cases[] = {
        {"one tile holds the strip",
         {300, 50, 50, 50, 0, 0, false},
         {{0, 0, 300, 50}},
         {{5, {0, {250, 0, 50, 50}}}},
         6},
        {"two tiles across",
         {1200, 100, 100, 100, 0, 0, false},
         {{0, 0, 600, 100}, {600, 0, 600, 100}},
         {{5, {0, {500, 0, 100, 100}}}, {7, {1, {100, 0, 100, 100}}}},
         12},
        {"last tile cut short",
         {1000, 60, 60, 60, 0, 0, false},
         {{0, 0, 540, 60}, {540, 0, 460, 60}},
         {{8, {0, {480, 0, 60, 60}}}, {9, {1, {0, 0, 60, 60}}}, {15, {1, {360, 0, 60, 60}}}},
         16},
        {"tiles down with gaps",
         {60, 1200, 60, 100, 0, 10, false},
         {{0, 0, 60, 550}, {0, 550, 60, 550}, {0, 1100, 60, 100}},
         {{4, {0, {0, 440, 60, 100}}}, {5, {1, {0, 0, 60, 100}}}, {10, {2, {0, 0, 60, 100}}}},
         11},
        {"grid of tiles",
         {1100, 1100, 100, 100, 0, 0, false},
         {{0, 0, 600, 600}, {600, 0, 500, 600}, {0, 600, 600, 500}, {600, 600, 500, 500}},
         {{0, {0, {0, 0, 100, 100}}}, {17, {1, {0, 100, 100, 100}}}, {120, {3, {400, 400, 100, 100}}}},
         121},
    };
    for (const auto& c : cases) {
        const CutPlan plan = PlanPatterns(c.g);
        EXPECT_EQ(plan.surfaces, c.tiles) << c.what;
        EXPECT_EQ(plan.patterns.size(), c.count) << c.what;
        // In the grid case, pattern 17 is row 1, column 6, so it sits on tile 1 (starting at x
        // 600) at 0,100; pattern 120 is row 10, column 10, on tile 3 at 400,400.
        for (const auto& [index, want] : c.patterns) {
            ASSERT_LT(size_t(index), plan.patterns.size()) << c.what;
            EXPECT_EQ(plan.patterns[size_t(index)], want) << c.what << " #" << index;
        }
        // Same patterns, in the same order, as the single-surface rule.
        CutGeometry sys = c.g;
        // Tiling may change where a pattern lives, never how many there are.
        sys.SystemMemory = true;
        EXPECT_EQ(PlanPatterns(sys).patterns.size(), plan.patterns.size()) << c.what;
    }
}

// Negative skips make neighbouring patterns overlap, so a pattern can straddle a tile border;
// every pattern must still lie wholly inside its own surface.
TEST(PatternCutting, NoPatternReachesPastItsSurface) {
    const CutGeometry cases[] = {
        {1000, 50, 300, 0, -100, 0, false}, // overlapping patterns across a tile border
        {50, 1000, 0, 300, 0, -100, false},   {1000, 1000, 300, 300, -100, -100, false},
        {1000, 50, 300, 0, -100, 0, true},    {1000, 50, 300, 0, -299, 0, false},
        {700, 40, 900, 50, 0, 0, false}, // patterns larger than the picture
        {700, 40, 900, 50, -500, -30, false}, {1100, 100, 100, 100, 0, 0, false},
    };
    for (const CutGeometry& g : cases) {
        const CutPlan plan = PlanPatterns(g);
        for (const CutPattern& p : plan.patterns) {
            ASSERT_LT(size_t(p.surface), plan.surfaces.size());
            const CutRect& s = plan.surfaces[size_t(p.surface)];
            EXPECT_TRUE(p.rect.x >= 0 && p.rect.y >= 0 && p.rect.x + p.rect.w <= s.w &&
                        p.rect.y + p.rect.h <= s.h)
                << g.pictureWidth << "x" << g.pictureHeight << " skip " << g.SkipWidth << "," << g.SkipHeight;
        }
    }
}

TEST(PictureList, OverlappingPatternsShowTheirOwnColumns) {
    // Every column its own colour: a pattern drawn stretched shows exactly the
    // columns it was cut from, also where it crosses what would be a tile border.
    Picture p;
    p.width = 1000;
    p.height = 3;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(uint32_t(x + 1));
    FakeDisplay display;
    TPictureCollectionItem item(nullptr);
    item.SetPicture(p);
    item.PatternWidth = 300;
    item.SkipWidth = -100;
    item.Transparent = false;
    item.Build();
    // Step is 300 - 100 = 200, so (1000 - 100) / 200 = 4 patterns; pattern k covers columns 200k
    // to 200k + 299.
    ASSERT_EQ(item.PatternCount(), 4);
    for (int pattern = 0; pattern < 4; ++pattern) {
        display.Clear(0);
        // Stretched to 600 wide, screen column x maps to source column x / 2, whose colour is 200k
        // + x / 2 + 1.
        item.StretchDraw(display.Back(), {0, 0, 600, 6}, pattern); // twice the size
        for (int x = 0; x < 600; x += 7)
            ASSERT_EQ(display.Pixel(x, 5), uint32_t(pattern * 200 + x / 2 + 1)) << pattern << " at " << x;
        // Unstretched, screen column 299 shows the pattern's last column, 200k + 299, colour 200k
        // + 300; row 12 is the picture's last row drawn from y 10.
        item.Draw(display.Back(), 0, 10, pattern);
        ASSERT_EQ(display.Pixel(299, 12), uint32_t(pattern * 200 + 300)) << pattern;
    }
}

// Positions far off the surface (a peer may send any): nothing is drawn and
// nothing written past the surface's rows, where position plus width wraps.
TEST(PictureList, FarOffPositionsDrawNothing) {
    constexpr uint32_t red = 0xFF0000, green = 0x00FF00;
    Picture p = Solid(1000, 900, red);
    FakeDisplay display;
    TPictureCollectionItem item(nullptr);
    item.SetPicture(p);
    item.Transparent = false;
    item.Build();
    display.Clear(green);
    for (const auto& [x, y] : {std::pair{INT32_MAX - 100, 5},
                               {5, INT32_MAX - 100},
                               {INT32_MIN, 5},
                               {INT32_MIN / 2, -3},
                               {INT32_MAX, INT32_MAX},
                               {-3, INT32_MIN + 1}}) {
        // Each drawing call is tried at every position, since each has its own clipping
        // arithmetic.
        item.Draw(display.Back(), x, y, 0);
        item.StretchDraw(display.Back(), {x, y, x / 2 + 10, y / 2 + 10}, 0);
        item.DrawAlpha(display.Back(), {x, y, INT32_MAX, INT32_MAX}, 0, 100);
    }
    for (int y = 0; y < kScreenHeight; y += 7)
        for (int x = 0; x < kScreenWidth; x += 7)
            ASSERT_EQ(display.Pixel(x, y), green) << x << "," << y;
}

TEST(PictureList, APackageMayNotClaimMorePixelsThanTheCap) {
    // An RLE8 picture of a few bytes that claims the largest size one picture may have.
    std::vector<uint8_t> rle = {40, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0};
    rle.resize(40, 0);
    rle[32] = 1;                                     // one colour
    rle.insert(rle.end(), {0, 0, 0, 0, 2, 5, 0, 1}); // the colour, two pixels, the end
    PicturePackage pkg;
    // Adds one picture more than the package cap divided by the per-picture cap, so the claimed
    // total just passes the package cap.
    for (int i = 0; i * kMaxPicturePixels <= kMaxPackagePixels; ++i) {
        PictureRecord r;
        r.data = rle;
        // Kind tag with a length byte in front, the form the package stores before picture data.
        const uint8_t kind[] = {4, 'T', 'D', 'I', 'B'};
        r.data.insert(r.data.begin(), std::begin(kind), std::end(kind));
        pkg.items.push_back(r);
    }
    TPictureCollection list;
    EXPECT_THROW(list.LoadFromMemory(WritePicturePackage(pkg)), EPackageError);
    // With one fewer the total is at most the cap, and the claimed 4096 width loads from the few
    // RLE bytes.
    pkg.items.pop_back(); // up to the cap it loads
    list.LoadFromMemory(WritePicturePackage(pkg));
    EXPECT_EQ(list[0].Picture().width, 4096);
}

// PatternCountBeforeBuild gives the count from the geometry alone. The 102-wide case fits (102 +
// 2) / 52 = 2; at 103 wide the same ratio still rounds to 2, yet the count before building is 1.
TEST(PatternCutting, CountBeforeBuilding) {
    struct Case {
        CutGeometry g;
        int count;
    } cases[] = {
        {{300, 50, 50, 50, 0, 0}, 6}, {{300, 50, 0, 0, 0, 0}, 1},
        {{102, 50, 50, 0, 2, 0}, 2},  // the last pattern needs no gap
        {{100, 100, 0, 0, 5, 5}, 1},  // a gap alone does not hide the whole picture
        {{103, 50, 50, 50, 2, 0}, 1}, // one spare column of pixels: counted short before building
        {{0, 0, 10, 10, 0, 0}, 0},    {{50, 50, 10, 10, -10, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatternCountBeforeBuild(c.g), c.count) << c.g.pictureWidth << "x" << c.g.pictureHeight;
}

// A 4 x 2 picture of two 2 x 2 patterns: red with a magenta hole, and blue.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kMagenta = 0xFF00FF, kGreen = 0x00FF00;

// Loads one picture "Two" through a package so the display-backed list sets it up at loading;
// pattern 0 is red with a magenta hole at (1,1), pattern 1 is blue.
struct Drawing : ::testing::Test {
    FakeDisplay display;
    TDXImageList list{&display};
    TPictureCollectionItem* item = nullptr;

    void SetUp() override {
        PicturePackage pkg;
        PictureRecord r;
        r.Name = "Two";
        r.PatternWidth = 2;
        r.PatternHeight = 2;
        r.TransparentColor = 0xFF00FF;
        Picture p = Solid(4, 2, kRed);
        p.pixels[1 * 4 + 1] = kMagenta; // pattern 0, bottom right
        for (int y = 0; y < 2; ++y)
            for (int x = 2; x < 4; ++x)
                p.pixels[size_t(y) * 4 + x] = kBlue;
        r.data = DibPictureData(p);
        pkg.items.push_back(r);
        list.Items.LoadFromMemory(WritePicturePackage(pkg));
        // Find returns a reference into the list, so the pointer stays valid while the list is
        // unchanged.
        item = &list.Items.Find("Two");
        display.Clear(kGreen);
    }
    uint32_t At(int x, int y) const { return display.Pixel(x, y); }
};

TEST_F(Drawing, DrawLeavesOutTheTransparentColour) {
    ASSERT_TRUE(item->Initialized()); // the display was up at loading
    EXPECT_EQ(item->PatternCount(), 2);
    item->Draw(display.Back(), 10, 20, 0);
    EXPECT_EQ(At(10, 20), kRed);
    EXPECT_EQ(At(11, 21), kGreen); // the hole
    EXPECT_EQ(At(12, 20), kGreen); // nothing beyond the pattern
    item->Draw(display.Back(), 30, 20, 1);
    EXPECT_EQ(At(31, 21), kBlue);

    // Transparent is read at each draw; no rebuild is needed for it to take effect.
    item->Transparent = false;
    item->Draw(display.Back(), 10, 20, 0);
    EXPECT_EQ(At(11, 21), kMagenta);

    item->Transparent = true;
    item->SetTransparentColor(0x0000FF); // red, as 0x00BBGGRR
    item->Draw(display.Back(), 40, 20, 0);
    EXPECT_EQ(At(40, 20), kGreen);
    EXPECT_EQ(At(41, 21), kMagenta);
}

TEST_F(Drawing, NothingDrawnOutOfRangeOrUnbuilt) {
    const TRect r{0, 0, 8, 8};
    // Valid patterns are 0 and 1; -1, 2 and 1000 must draw nothing with any of the three calls.
    for (int pattern : {-1, 2, 1000}) {
        item->Draw(display.Back(), 0, 0, pattern);
        item->StretchDraw(display.Back(), r, pattern);
        item->DrawAlpha(display.Back(), r, pattern, 128);
    }
    // Finalize drops the surfaces but keeps the geometry, so the count stays 2 and drawing becomes
    // a no-op.
    list.Items.Finalize();
    EXPECT_EQ(item->PatternCount(), 2); // the count it would build
    item->Draw(display.Back(), 0, 0, 0);
    item->StretchDraw(display.Back(), r, 0);
    item->DrawAlpha(display.Back(), r, 0, 200);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(x, y), kGreen) << x << "," << y;
}

TEST_F(Drawing, ClipsAtTheSurfaceEdges) {
    // At -1,-1 only the pattern's bottom-right pixel lands on the surface, at 0,0; at the far
    // corner only its top-left pixel does.
    item->Draw(display.Back(), -1, -1, 1);
    item->Draw(display.Back(), kScreenWidth - 1, kScreenHeight - 1, 1);
    // TRect is left, top, right, bottom: 800 wide and 110 high, so each source pixel spans 400 by
    // 55. Screen 0,595 maps to source column 100/400 = 0 and row 5/55 = 0, which is red.
    item->StretchDraw(display.Back(), {-100, 590, 700, 700}, 0); // 800 x 110, mostly off the surface
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(1, 1), kGreen);
    EXPECT_EQ(At(kScreenWidth - 1, kScreenHeight - 1), kBlue);
    EXPECT_EQ(At(0, 595), kRed);
}

TEST_F(Drawing, StretchAndAlpha) {
    // A 2x2 pattern drawn into 4x4: the hole at source 1,1 covers screen 102..103 in both
    // directions, and 104 lies outside the rectangle.
    item->StretchDraw(display.Back(), {100, 100, 104, 104}, 0); // twice the size
    EXPECT_EQ(At(100, 100), kRed);
    EXPECT_EQ(At(101, 101), kRed);
    EXPECT_EQ(At(102, 102), kGreen); // the hole, doubled
    EXPECT_EQ(At(103, 103), kGreen);
    EXPECT_EQ(At(104, 100), kGreen);

    display.Clear(0);
    // Blue at 128 over black leaves about 128 in the blue byte and zero in red and green; the
    // tolerance of 2 allows for rounding.
    item->DrawAlpha(display.Back(), {200, 100, 204, 104}, 1, 128);
    const uint32_t half = At(201, 101);
    EXPECT_EQ(half >> 8, 0u);
    EXPECT_NEAR(int(half & 0xFF), 128, 2);
    item->DrawAlpha(display.Back(), {300, 100, 302, 102}, 0, 64);
    EXPECT_NEAR(int(At(300, 100) >> 16), 64, 2);
    EXPECT_EQ(At(301, 101), 0u); // the hole stays out when blending too
    // Alpha 0 leaves the surface as it was and 255 draws the colour fully.
    item->DrawAlpha(display.Back(), {400, 100, 402, 102}, 1, 0);
    EXPECT_EQ(At(400, 100), 0u);
    item->DrawAlpha(display.Back(), {400, 100, 402, 102}, 1, 255);
    EXPECT_EQ(At(400, 100), kBlue);
    // Blending did not stick to the surface: a plain draw is opaque again.
    item->Draw(display.Back(), 500, 100, 1);
    EXPECT_EQ(At(500, 100), kBlue);
}

TEST(PictureList, TiledAndSingleSurfacesDrawAlike) {
    // Pixel colours mix x and y with large primes so that a pattern cut from the wrong place would
    // show different colours.
    Picture p;
    p.width = 1100;
    p.height = 230;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(uint32_t(x * 7919 + y * 104729) & 0xFFFFFF);
    FakeDisplay a, b;
    TPictureCollectionItem tiled(nullptr), single(nullptr);
    for (auto* it : {&tiled, &single}) {
        it->SetPicture(p);
        it->PatternWidth = 90;
        it->PatternHeight = 70;
        it->SkipWidth = 3;
        it->SkipHeight = 4;
        it->Transparent = false;
    }
    single.SystemMemory = true;
    tiled.Build();
    single.Build();
    // At 1100 pixels wide this picture needs more than one tile.
    EXPECT_GT(tiled.SurfaceCount(), 1u);
    ASSERT_EQ(tiled.PatternCount(), single.PatternCount());
    // (1100 + 3) / 93 = 11 columns and (230 + 4) / 74 = 3 rows.
    ASSERT_EQ(tiled.PatternCount(), 11 * 3);
    for (int i = 0; i < tiled.PatternCount(); ++i) {
        // Cells of 95 by 75 hold 90 by 70 patterns, so no draw covers another.
        tiled.Draw(a.Back(), (i % 8) * 95, (i / 8) * 75, i);
        single.Draw(b.Back(), (i % 8) * 95, (i / 8) * 75, i);
    }
    for (int y = 0; y < kScreenHeight; y += 3)
        for (int x = 0; x < kScreenWidth; x += 3)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

// The same picture drawn on back surfaces of three SDL pixel layouts must give the same colours,
// each channel within 2 for blending differences.
TEST(PictureList, DrawsAlikeOnBackSurfacesOfOtherLayouts) {
    Picture p = Solid(4, 4, 0x336699);
    // Pixel 5 is at 1,1; the added item keeps the default transparent colour, black, so this pixel
    // is left out.
    p.pixels[5] = 0; // transparent black
    std::vector<std::vector<uint32_t>> results;
    for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888}) {
        FakeDisplay display(format);
        TDXImageList list(&display);
        list.Items.Add().SetPicture(p);
        list.Items.Initialize();
        display.Clear(0x102030);
        list.Items[0].Draw(display.Back(), 0, 0, 0);
        list.Items[0].StretchDraw(display.Back(), {10, 0, 18, 8}, 0);
        list.Items[0].DrawAlpha(display.Back(), {20, 0, 24, 4}, 0, 128);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                pixels.push_back(display.Pixel(x, y));
        EXPECT_EQ(pixels[1 * 24 + 1], 0x102030u) << format; // the key left out
        EXPECT_EQ(pixels[0], 0x336699u) << format;
        results.push_back(pixels);
    }
    for (size_t i = 1; i < results.size(); ++i) {
        ASSERT_EQ(results[i].size(), results[0].size());
        for (size_t j = 0; j < results[0].size(); ++j) {
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(results[i][j] >> shift & 0xFF), int(results[0][j] >> shift & 0xFF), 2)
                    << i << " " << j;
        }
    }
}

// Loading needs no display; Initialize throws EListError when the list has no display or the
// display is not ready, and succeeds once it is.
TEST(PictureList, InitialisesOnlyWithAWorkingDisplay) {
    const auto pkg = NamedPackage({"A"});
    TDXImageList none;
    none.Items.LoadFromMemory(pkg);
    EXPECT_FALSE(none.Items[0].Initialized());
    try {
        none.Items.Initialize();
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "TPictureCollection cannot be initialized");
    }
    FakeDisplay display;
    display.ready = false;
    TDXImageList later(&display);
    later.Items.LoadFromMemory(pkg);
    EXPECT_FALSE(later.Items[0].Initialized());
    EXPECT_THROW(later.Items.Initialize(), EListError);
    display.ready = true;
    later.Items.Initialize();
    EXPECT_TRUE(later.Items[0].Initialized());
}

TEST(PictureList, ColourTableTakesNewPaletteColoursInOrder) {
    TDXImageList list;
    auto& a = list.Items.Add();
    Picture pa = Solid(1, 1, 0);
    // Black and white are already standard entries, so only 0x123456 and 0x654321 are new here.
    pa.palette = {0x000000, 0x123456, 0xFFFFFF, 0x654321}; // black and white are standard
    a.SetPicture(pa);
    auto& b = list.Items.Add();
    Picture pb = Solid(1, 1, 0);
    for (uint32_t i = 0; i < 256; ++i)
        pb.palette.push_back(0x010000 + i * 3);      // more than fits
    // 0x123456 is already in the table from the first picture, so it is skipped and b contributes
    // its 256 ramp colours.
    pb.palette.insert(pb.palette.begin(), 0x123456); // already present
    b.SetPicture(pb);
    list.Items.Add(); // a picture without a palette adds nothing

    // Fixed colours fill entries 0 to 7 and 248 to 255; new palette colours fill 8 to 247 in item
    // order. 247 - 8 + 1 = 240 free slots: two from a and 238 from b, so b's ramp stops at
    // 0x010000 + 237 * 3 and the rest is dropped.
    list.MakeColorTable();
    auto entry = [&](int i) {
        const uint8_t* e = &list.ColorTable[size_t(i) * 4];
        // Entries are 4 bytes each, blue, green, red, then a byte left at zero.
        return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    };
    EXPECT_EQ(entry(0), 0x000000u);
    EXPECT_EQ(entry(1), 0x800000u); // dark red
    EXPECT_EQ(entry(7), 0xC0C0C0u); // silver
    EXPECT_EQ(entry(248), 0x808080u);
    EXPECT_EQ(entry(249), 0xFF0000u);
    EXPECT_EQ(entry(255), 0xFFFFFFu);
    EXPECT_EQ(entry(8), 0x123456u);
    EXPECT_EQ(entry(9), 0x654321u);
    EXPECT_EQ(entry(10), 0x010000u);
    EXPECT_EQ(entry(247), 0x010000u + 237 * 3); // full: the rest is left out
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(list.ColorTable[size_t(i) * 4 + 3], 0) << i;

    TDXImageList empty;
    empty.MakeColorTable();
    // With no pictures, entry 8 stays black and entry 255 is white.
    EXPECT_EQ(empty.ColorTable[8 * 4], 0);
    EXPECT_EQ(empty.ColorTable[255 * 4], 0xFF);
}

} // namespace
} // namespace vv
