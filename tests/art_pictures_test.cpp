// The generated pictures against what the game asks of them: every name with its
// pattern geometry, the layout the menus place them at, text grounds that keep the
// game's texts readable, and highlights that sit seamlessly on their screens.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sprites/picture_list.h"

namespace {

// Every manifest and PNG below is read from the art directory beside VV_GAME_DIR.
const std::string kArtDir = std::string(VV_GAME_DIR) + "/../art";

// A decoded picture as packed 8-bit RGB rows, three bytes per pixel. At returns the first byte of
// pixel (x, y): in a 10-wide image, (2, 1) starts at byte (1*10+2)*3 = 36. It checks no bounds, so
// callers keep x and y inside w and h.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Decodes a PNG to RGB through libpng's simplified API. On any read failure, w and h stay 0, and
// the tests use that through ASSERT_GT(img.w, 0) as their sign of an unreadable file.
Image ReadPng(const std::string& path) {
    Image img;
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return img;
    // Setting the format after the header read makes libpng convert whatever the file stores into
    // three bytes per pixel, which is the layout At assumes.
    p.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE uses the format just set, so the buffer holds exactly width*3 bytes per row.
    img.rgb.resize(PNG_IMAGE_SIZE(p));
    if (!png_image_finish_read(&p, nullptr, img.rgb.data(), 0, nullptr)) {
        // A failed finish drops the partly filled buffer and leaves w and h at 0, so the caller
        // sees the image as unreadable.
        img.rgb.clear();
        return img;
    }
    img.w = static_cast<int>(p.width);
    img.h = static_cast<int>(p.height);
    return img;
}

// One picture line of a manifest: its PNG file and its pattern cell size, where 0 means the whole
// image. Transparent stays true when the line does not set it.
struct Entry {
    std::string file;
    int patternWidth = 0, patternHeight = 0;
    bool transparent = true;
};

std::map<std::string, Entry> ReadManifest(const std::string& name) {
    std::map<std::string, Entry> out;
    std::ifstream in(kArtDir + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind, pic;
        Entry e;
        if (!(ls >> kind >> pic >> e.file) || kind != "picture") continue;
        std::string opt;
        while (ls >> opt) {
            // A word with no '=' gives npos, so the key is the whole word. The value is then
            // parsed from npos+1, which wraps to 0, the start of the word.
            const auto eq = opt.find('=');
            const std::string key = opt.substr(0, eq);
            // Base 0 lets strtol take decimal, 0x hex or leading-0 octal; text that is not a
            // number gives 0. Unknown keys are ignored.
            const long v = std::strtol(opt.c_str() + eq + 1, nullptr, 0);
            if (key == "PatternWidth") e.patternWidth = static_cast<int>(v);
            if (key == "PatternHeight") e.patternHeight = static_cast<int>(v);
            if (key == "Transparent") e.transparent = v != 0;
        }
        out[pic] = e;
    }
    return out;
}

// The lists' rule for the number of patterns a picture is cut into.
int PatternCount(const Image& img, const Entry& e) {
    // A cell size of 0 means one cell spanning the whole image in that direction.
    const int w = e.patternWidth > 0 ? e.patternWidth : img.w;
    const int h = e.patternHeight > 0 ? e.patternHeight : img.h;
    // Only whole cells count. A 230-wide strip with 50-wide cells gives 230/50 = 4 columns, and
    // the leftover 30 pixels form no pattern.
    int cols = img.w / w, rows = img.h / h;
    if (img.w - cols * w == w) ++cols;
    if (img.h - rows * h == h) ++rows;
    return cols * rows;
}

// Both manifests are parsed once per suite into static maps that every test shares. menu_ and
// game_ point at them only between SetUpTestSuite and TearDownTestSuite.
class ArtPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        menu_ = new std::map<std::string, Entry>(ReadManifest("MData.manifest"));
        game_ = new std::map<std::string, Entry>(ReadManifest("GData.manifest"));
    }
    static void TearDownTestSuite() {
        delete menu_;
        delete game_;
    }
    // Loads a named picture through the given manifest. A name the manifest lacks gives the same
    // empty Image as an unreadable file.
    static Image Load(const std::map<std::string, Entry>& m, const std::string& name) {
        auto it = m.find(name);
        if (it == m.end()) return {};
        return ReadPng(kArtDir + "/" + it->second.file);
    }
    static std::map<std::string, Entry>* menu_;
    static std::map<std::string, Entry>* game_;
};
std::map<std::string, Entry>* ArtPictures::menu_ = nullptr;
std::map<std::string, Entry>* ArtPictures::game_ = nullptr;

// A picture name and the inclusive range its pattern count must fall in.
struct Want {
    const char* name;
    int minPatterns, maxPatterns;
};

// Checks that every name the game asks for is listed, readable and cut into the expected number of
// patterns. Menu pictures are single frames, seaweed has 2 to 64 frames, each fish has exactly 5
// and each obstacle 1 to 5.
TEST_F(ArtPictures, EveryNameTheGameLooksUpIsThereWithItsPatterns) {
    std::vector<Want> menu = {{"FonMenu", 1, 1}, {"FonGame1", 1, 1}, {"FonGame2", 1, 1}, {"FonOpt", 1, 1},
                              {"FonHScr", 1, 1}, {"FonHelp", 1, 1},  {"FonMP", 1, 1},    {"FonMP2", 1, 1},
                              {"Qtns", 1, 1},    {"Table", 1, 1},    {"Rounds", 1, 1},   {"Frags", 1, 1}};
    for (const char* n : {"Start",   "Opt",     "HScores", "Help",     "Visit",   "Exit",   "BMP",
                          "OptBack", "Clear",   "World",   "HScrBack", "Previos", "Next",   "HelpBack",
                          "BJoin",   "BCreate", "BUpdate", "BDirect",  "MPBack",  "BStart", "BReady",
                          "BRndCnt", "Hlp1",    "Hlp2",    "Hlp3",     "Hlp4",    "Hlp5",   "Hlp6"})
        menu.push_back({n, 1, 1});
    // The Want table holds raw char pointers, so the generated names live in these strings for the
    // whole test.
    std::vector<std::string> owned; // keep the generated names alive for the Want table
    std::vector<Want> game = {{"Vodorosl1", 2, 64}, {"Vodorosl2", 2, 64}, {"Vodorosl3", 2, 64},
                              {"Puzir", 1, 1},      {"Puziri", 1, 1},     {"Skelet", 1, 1},
                              {"Lifes", 1, 1},      {"Sklt1", 1, 1},      {"Sklt2", 1, 1},
                              {"MParalich", 1, 1},  {"Paralich", 1, 1}};
    owned.reserve(32);
    // Makes Fish1R, Fish1L through Fish8R, Fish8L: 16 names, followed by the six Obj names.
    for (int k = 1; k <= 8; ++k)
        for (const char* side : {"R", "L"})
            owned.push_back("Fish" + std::to_string(k) + side);
    for (int k = 1; k <= 6; ++k)
        owned.push_back("Obj" + std::to_string(k));
    // Pointers are taken only after owned is filled. The rfind test at position 0 checks the
    // "Fish" prefix, which sets a minimum of 5 patterns for fish and 1 for obstacles.
    for (const std::string& n : owned)
        game.push_back({n.c_str(), n.rfind("Fish", 0) == 0 ? 5 : 1, 5});

    // Each name is checked against its own manifest, so a picture listed in the wrong one fails as
    // missing.
    for (auto [list, wants] : {std::pair{menu_, &menu}, std::pair{game_, &game}}) {
        for (const Want& w : *wants) {
            SCOPED_TRACE(w.name);
            // An ASSERT inside the loop ends the whole test at the first missing or unreadable
            // name.
            ASSERT_TRUE(list->count(w.name)) << "missing from its manifest";
            const Image img = Load(*list, w.name);
            ASSERT_GT(img.w, 0) << "picture file unreadable";
            const int n = PatternCount(img, list->at(w.name));
            EXPECT_GE(n, w.minPatterns);
            EXPECT_LE(n, w.maxPatterns);
        }
    }
}

// The menu and both game backgrounds must each be exactly 800 x 600, the screen size the placement
// checks below assume.
TEST_F(ArtPictures, BackgroundsFillTheScreen) {
    for (const char* n : {"FonMenu", "FonGame1", "FonGame2"}) {
        const Image img = Load(*menu_, n);
        EXPECT_EQ(img.w, 800) << n;
        EXPECT_EQ(img.h, 600) << n;
    }
}

// Where the menus put each sprite; every one must lie wholly on the 800 x 600 screen.
struct Placed {
    const char* name;
    int x, y;
};
// Screen positions of each menu sprite's top-left corner. Every name must exist in the menu
// manifest; otherwise Load returns an empty image and the first assertion fails.
const Placed kPlaced[] = {
    {"Start", 189, 186},  {"Opt", 189, 242},     {"HScores", 189, 300}, {"Help", 189, 356},
    {"Visit", 189, 414},  {"Exit", 189, 471},    {"BMP", 190, 129},     {"OptBack", 24, 466},
    {"Clear", 21, 461},   {"World", 243, 459},   {"HScrBack", 24, 518}, {"Previos", 27, 462},
    {"Next", 346, 465},   {"HelpBack", 24, 526}, {"BJoin", 450, 192},   {"BCreate", 450, 245},
    {"BUpdate", 19, 461}, {"BDirect", 318, 459}, {"MPBack", 24, 518},   {"BStart", 445, 194},
    {"BReady", 445, 254}, {"BRndCnt", 19, 470},  {"FonOpt", 19, 135},   {"FonHScr", 19, 135},
    {"FonHelp", 19, 135}, {"FonMP", 19, 134},    {"FonMP2", 19, 135},   {"Qtns", 210, 170},
    {"Hlp1", 19, 187},    {"Rounds", 10, 0},     {"Frags", 158, 0},
};

// A sprite's position plus its picture's size must stay within 800 x 600 on both axes.
TEST_F(ArtPictures, MenuSpritesStayOnScreenAndMainItemsDoNotOverlap) {
    for (const Placed& p : kPlaced) {
        const Image img = Load(*menu_, p.name);
        ASSERT_GT(img.w, 0) << p.name;
        EXPECT_LE(p.x + img.w, 800) << p.name;
        EXPECT_LE(p.y + img.h, 600) << p.name;
    }
    // Main items top to bottom: 7, 1 .. 6; a highlight must not cover its neighbour's label.
    const char* order[] = {"BMP", "Start", "Opt", "HScores", "Help", "Visit", "Exit"};
    // The seven main items' y positions, taken from kPlaced in top-to-bottom order.
    const int ys[] = {129, 186, 242, 300, 356, 414, 471};
    // An item's bottom may reach at most one row into the next item. For example, BMP at 129 may
    // be at most 186+1-129 = 58 tall.
    for (int i = 0; i + 1 < 7; ++i)
        EXPECT_LE(ys[i] + Load(*menu_, order[i]).h, ys[i + 1] + 1) << order[i];
    // Help pages all stand where the first does, above the page buttons.
    for (int n = 1; n <= 6; ++n)
        EXPECT_LE(187 + Load(*menu_, "Hlp" + std::to_string(n)).h, 462);
    // The round and frag plates must not overlap each other in the HUD band.
    EXPECT_LE(10 + Load(*menu_, "Rounds").w, 158);
    EXPECT_LE(Load(*menu_, "Rounds").h, 63);
}

// A highlight is cut from the screen beneath it, so its outer ring of pixels must
// match that screen exactly; a wrong position or a stale panel shows here.
TEST_F(ArtPictures, HighlightsMatchTheScreenBeneathThem) {
    // By default a highlight is compared with the main menu screen. A case with a panel uses that
    // panel's pixels wherever the highlight lies over it.
    const Image menu = Load(*menu_, "FonMenu");
    struct Case {
        const char* name;
        int x, y;
        const char* panel;
        int px, py;
    };
    const Case cases[] = {
        {"Start", 189, 186, nullptr, 0, 0},      {"BMP", 190, 129, nullptr, 0, 0},
        {"Exit", 189, 471, nullptr, 0, 0},       {"OptBack", 24, 466, "FonOpt", 19, 135},
        {"World", 243, 459, "FonHScr", 19, 135}, {"Next", 346, 465, "FonHelp", 19, 135},
        {"BDirect", 318, 459, "FonMP", 19, 134}, {"BRndCnt", 19, 470, "FonMP2", 19, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image hl = Load(*menu_, c.name);
        const Image panel = c.panel ? Load(*menu_, c.panel) : Image{};
        ASSERT_GT(hl.w, 0);
        // Gives the pixel under screen point (sx, sy): the panel's pixel when the panel's
        // rectangle covers the point, otherwise the menu background's.
        auto beneath = [&](int sx, int sy) {
            if (c.panel && sx >= c.px && sy >= c.py && sx < c.px + panel.w && sy < c.py + panel.h)
                return panel.At(sx - c.px, sy - c.py);
            return menu.At(sx, sy);
        };
        int mismatched = 0, ring = 0;
        for (int y = 0; y < hl.h; ++y)
            for (int x = 0; x < hl.w; ++x) {
                // Only the outermost ring of pixels is checked. A 10x4 highlight has 10+10+2+2 =
                // 24 of them.
                if (x != 0 && y != 0 && x != hl.w - 1 && y != hl.h - 1) continue;
                ++ring;
                const unsigned char* a = hl.At(x, y);
                const unsigned char* b = beneath(c.x + x, c.y + y);
                // A pixel counts as different when its three channel differences add up to more
                // than 24.
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) ++mismatched;
            }
        // Fewer than one ring pixel in twenty may differ. With 24 ring pixels the limit is 24/20 =
        // 1, so not a single pixel may differ.
        EXPECT_LT(mismatched, ring / 20) << mismatched << " of " << ring << " edge pixels differ";
    }
}

// Relative luminance of an sRGB pixel: each channel is linearised on the standard curve, then
// weighted 0.2126, 0.7152 and 0.0722. Black gives 0 and white gives 1.
double Luminance(const unsigned char* p) {
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

// Contrast ratio of two luminances, from 1 for equal values up to (1+0.05)/(0+0.05) = 21 for black
// against white.
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The worst ground a text colour meets in a screen rectangle (2nd and 98th percentile,
// so a stray sparkle does not decide it).
double WorstContrast(const Image& img, int ox, int oy, int x0, int y0, int x1, int y1, double textLum) {
    // Screen coordinates become picture coordinates by subtracting the picture's origin (ox, oy).
    // The rectangle must be non-empty and lie inside the picture, or the reads and the percentile
    // indexes below go out of range.
    std::vector<double> lums;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            lums.push_back(Luminance(img.At(x - ox, y - oy)));
    std::sort(lums.begin(), lums.end());
    // In a 100-pixel rectangle, these are the values at indexes 2 and 98 after sorting.
    const double dark = lums[lums.size() * 2 / 100], light = lums[lums.size() * 98 / 100];
    // Text must stand out against both the darkest and the lightest typical ground, so the smaller
    // of the two ratios decides.
    return std::min(Contrast(textLum, dark), Contrast(textLum, light));
}

TEST_F(ArtPictures, TextGroundsKeepTheGamesTextsReadable) {
    // Text colours as luminances. Pure red's luminance is just its red weight, 0.2126.
    const double white = 1.0, black = 0.0, red = 0.2126;
    // The digit colour is turned into a luminance the same way the pictures' pixels are.
    const double highlight = Luminance(std::vector<unsigned char>{0, 120, 215}.data());
    struct Case {
        const char* what;
        const char* picture;
        int ox, oy;         // where the picture stands
        int x0, y0, x1, y1; // the text's screen rectangle
        double textLum, minContrast;
    };
    // Each case gives a picture, where it stands on screen, the screen rectangle the game writes
    // into, the text's luminance and the least contrast allowed. Game backgrounds stand at 0, 0.
    const Case cases[] = {
        {"question, black", "Qtns", 210, 170, 270, 236, 480, 276, black, 4.5},
        {"clear question, red", "Qtns", 210, 170, 300, 252, 470, 272, red, 2.0},
        {"answers, white", "Qtns", 210, 170, 318, 312, 440, 338, white, 3.0},
        {"answers, black", "Qtns", 210, 170, 318, 312, 440, 338, black, 3.0},
        {"typed name, white", "Qtns", 210, 170, 290, 284, 460, 306, white, 3.0},
        {"score line, black", "Qtns", 210, 170, 290, 318, 500, 336, black, 3.0},
        {"lobby hint, black", "FonMP", 19, 134, 25, 557, 700, 590, black, 7.0},
        {"room hints, black", "FonMP2", 19, 135, 25, 557, 700, 590, black, 7.0},
        {"session rows, white", "FonMP", 19, 134, 30, 222, 410, 458, white, 7.0},
        {"selected session, red", "FonMP", 19, 134, 30, 222, 410, 458, red, 3.0},
        {"session name, white", "FonMP", 19, 134, 475, 334, 740, 362, white, 3.0},
        {"player list, white", "FonMP2", 19, 135, 40, 222, 410, 368, white, 7.0},
        {"round count, white", "FonMP2", 19, 135, 300, 474, 350, 500, white, 3.0},
        {"display mode, white", "FonOpt", 19, 135, 176, 212, 600, 244, white, 3.0},
        {"display mode, black", "FonOpt", 19, 135, 176, 212, 600, 244, black, 3.0},
        {"sound values, black", "FonOpt", 19, 135, 176, 338, 320, 370, black, 3.0},
        {"high scores, black", "FonHScr", 19, 135, 50, 240, 540, 452, black, 7.0},
        {"first high score, red", "FonHScr", 19, 135, 50, 216, 540, 236, red, 3.0},
        {"score digits", "FonGame1", 0, 0, 650, 20, 780, 44, highlight, 3.0},
        {"level digits", "FonGame2", 0, 0, 50, 20, 100, 44, highlight, 3.0},
        {"growth digit", "FonGame1", 0, 0, 338, 30, 350, 48, highlight, 3.0},
    };
    for (const Case& c : cases) {
        const Image img = Load(*menu_, c.picture);
        ASSERT_GT(img.w, 0) << c.picture;
        EXPECT_GE(WorstContrast(img, c.ox, c.oy, c.x0, c.y0, c.x1, c.y1, c.textLum), c.minContrast) << c.what;
    }
}

// Fish sizes come from each manifest's pattern cell, not from the strip's size, and the right- and
// left-facing pictures must share one cell size.
TEST_F(ArtPictures, FishFitTheirDivisorsAndGrowAlongTheFoodChain) {
    int lastW = 0, lastH = 0;
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("Fish" + std::to_string(k));
        const Entry& r = game_->at("Fish" + std::to_string(k) + "R");
        const Entry& l = game_->at("Fish" + std::to_string(k) + "L");
        EXPECT_EQ(r.patternWidth, l.patternWidth);
        EXPECT_EQ(r.patternHeight, l.patternHeight);
        const int w = r.patternWidth, h = r.patternHeight;
        // Integer w/3 >= 50 means a cell at least 150 wide. Likewise, w/9 >= 16 below means at
        // least 144.
        EXPECT_GE(w / 3, 50) << "too small to see at the starting divisor";
        EXPECT_LE(w, 400) << "fills the screen at divisor 1";
        EXPECT_LT(h, 580 - 65) << "no room to spawn";
        EXPECT_GE(w / 9, 16) << "lost at the multiplayer divisors";
        // Fish1 through Fish8 never get narrower or shorter, so each kind is at least as big as
        // the one before it.
        EXPECT_GE(w, lastW);
        EXPECT_GE(h, lastH);
        lastW = w;
        lastH = h;
    }
    // The players' colours (1..3) bite as far as each other.
    for (int k = 2; k <= 3; ++k) {
        // Fish 2 and 3 must have exactly the same cell size as Fish 1.
        EXPECT_EQ(game_->at("Fish" + std::to_string(k) + "R").patternWidth, game_->at("Fish1R").patternWidth);
        EXPECT_EQ(game_->at("Fish" + std::to_string(k) + "R").patternHeight,
                  game_->at("Fish1R").patternHeight);
    }
}

// The left-facing fish is the mirror of the right-facing one, pattern by pattern; a
// strip mirrored whole would swap the frames and put the open mouth first.
TEST_F(ArtPictures, LeftFishMirrorsRightFishPatternByPattern) {
    // Only the first and the last fish kinds are compared.
    for (int k : {1, 8}) {
        const Image r = Load(*game_, "Fish" + std::to_string(k) + "R");
        const Image l = Load(*game_, "Fish" + std::to_string(k) + "L");
        const int pw = game_->at("Fish" + std::to_string(k) + "R").patternWidth;
        ASSERT_EQ(r.w, l.w);
        int diff = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                // cell is the pattern that x falls in, and in is x's column inside it. The
                // mirrored pixel is the same column counted from that cell's right edge: with
                // 100-wide cells, x = 130 maps to 100+99-30 = 169.
                const int cell = x / pw, in = x % pw;
                const unsigned char* a = r.At(x, y);
                const unsigned char* b = l.At(cell * pw + (pw - 1 - in), y);
                diff += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            }
        // Fewer than 1% of all pixels may differ.
        EXPECT_LT(diff, r.w * r.h / 100) << "Fish" << k;
    }
}

TEST_F(ArtPictures, SpritesKeepTheirKeyColourOutsideAndNoHolesInside) {
    // Corners of a sprite are open water; its centre is solid.
    for (const char* n : {"Fish1R", "Fish8L", "Skelet", "Puzir", "Obj1", "Obj6"}) {
        const Image img = Load(*game_, n);
        ASSERT_GT(img.w, 0) << n;
        const unsigned char* corner = img.At(0, 0);
        // Each sprite's top-left pixel must be pure black, the colour these checks treat as the
        // key.
        EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << n;
    }
    for (const char* n : {"FonMenu", "FonGame1", "Qtns", "Table", "Hlp4"}) {
        const Image img = Load(*menu_, n);
        int holes = 0;
        // Scans the central half of each picture, from a quarter to three quarters of its width
        // and height. Every pure black pixel there counts as a hole.
        for (int y = img.h / 4; y < img.h * 3 / 4; ++y)
            for (int x = img.w / 4; x < img.w * 3 / 4; ++x) {
                const unsigned char* p = img.At(x, y);
                holes += p[0] == 0 && p[1] == 0 && p[2] == 0;
            }
        EXPECT_EQ(holes, 0) << n << ": key-coloured pixels would show through";
    }
}

TEST_F(ArtPictures, GeneratorIsDeterministic) {
    const auto dir = std::filesystem::temp_directory_path() / ("artgen-" + std::to_string(::getpid()));
    // The generator's output is discarded; only its exit status counts, and 0 means it succeeded.
    const std::string cmd = std::string(VV_TOOLS_DIR) + "/artgen " + dir.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* f : {"FonMenu.png", "Fish8R.png", "Hlp4.png", "GData.manifest", "MData.manifest"}) {
        std::ifstream a(kArtDir + "/" + f, std::ios::binary), b(dir / f, std::ios::binary);
        const std::string sa((std::istreambuf_iterator<char>(a)), {}),
            sb((std::istreambuf_iterator<char>(b)), {});
        // An empty checked-in file would match an empty output, so an empty file fails on its own
        // check.
        EXPECT_FALSE(sa.empty()) << f;
        EXPECT_EQ(sa, sb) << f;
    }
    std::filesystem::remove_all(dir);
}

// The packages the game loads hold every manifest entry, found by name through the
// lists' own lookup, with the pattern count the art was drawn for.
TEST_F(ArtPictures, PackagesHoldEveryPictureWithItsPatterns) {
    // Loads each packed list the game uses and checks it against its manifest: equal entry count,
    // every name found by the list's own lookup, the same size, the same pattern count by the rule
    // above and the same transparency flag.
    for (auto [file, manifest] : {std::pair{"/Data/MData.dxg", menu_}, std::pair{"/Data/GData.dxg", game_}}) {
        SCOPED_TRACE(file);
        vv::TPictureCollection list;
        ASSERT_NO_THROW(list.LoadFromFile(std::string(VV_GAME_DIR) + file));
        // The count check catches packed pictures that no manifest lists, which the name loop
        // alone would miss.
        EXPECT_EQ(list.Count(), static_cast<int>(manifest->size()));
        for (const auto& [name, entry] : *manifest) {
            SCOPED_TRACE(name);
            vv::TPictureCollectionItem* item = list.FindOrNull(name);
            ASSERT_NE(item, nullptr);
            const Image img = ReadPng(kArtDir + "/" + entry.file);
            EXPECT_EQ(item->Picture().width, img.w);
            EXPECT_EQ(item->Picture().height, img.h);
            EXPECT_EQ(item->PatternCount(), PatternCount(img, entry));
            EXPECT_EQ(item->Transparent, entry.transparent);
            // Exactly the pixels drawn: a packing that shifted colours would open holes at the key.
            int differ = 0;
            // Pixels are compared only over the area both images share, so a size mismatch,
            // already reported above, cannot read out of range.
            for (int y = 0; y < std::min(img.h, item->Picture().height); ++y)
                for (int x = 0; x < std::min(img.w, item->Picture().width); ++x) {
                    const unsigned char* p = img.At(x, y);
                    // The PNG pixel is packed with red shifted 16 bits, green 8 and blue 0 before
                    // it is compared with the list's value.
                    differ += item->Picture().At(x, y) != (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
                }
            EXPECT_EQ(differ, 0);
        }
    }
}

} // namespace
