// contactsheet GAME_DIR OUT.png           every picture of the packages on one sheet
// contactsheet --mock GAME_DIR OUT_DIR    mock screens of the game
// The packages are read with the game's own reader, so the sheet shows exactly the
// pixels the game draws: the transparent colour as a checkerboard, the pattern grid
// in red, and each picture's name, size and pattern geometry.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "sheet.h"
#include "sprites/wave_list.h"

namespace vv::sheet {

// The surface is at least 1 x 1, so an empty picture still yields one. Only the low 24 bits of
// each pixel are compared with the key. Key pixels become a checkerboard of 6-pixel squares when
// showKey is set and are fully transparent otherwise; all other pixels become opaque. The caller
// destroys the surface.
cairo_surface_t* ToSurface(const TPictureCollectionItem& item, bool showKey) {
    const Picture& pic = item.Picture();
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, pic.width), std::max(1, pic.height));
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint32_t key = ColorRefToPixel(item.TransparentColor());
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            uint32_t p = pic.At(x, y) & 0xFFFFFF;
            uint32_t out = 0xFF000000u | p;
            if (item.Transparent && p == key)
                out = showKey ? (((x / 6 + y / 6) % 2) ? 0xFF2A2F36u : 0xFF3A414Au) : 0;
            *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = out;
        }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace vv::sheet

namespace {

using namespace vv;

// Runs in two steps: a layout pass fixes every tile position and the total height, then a sheet of
// exactly that height is drawn. Returns 0, or 1 if the PNG can't be written.
int Sheet(const std::string& gameDir, const std::string& outPath) {
    struct Section {
        std::string title;
        TPictureCollection list;
    };
    std::vector<Section> sections(2);
    sections[0].title = "Data\\MData.dxg";
    sections[1].title = "Data\\GData.dxg";
    sections[0].list.LoadFromFile(gameDir + "/Data/MData.dxg");
    sections[1].list.LoadFromFile(gameDir + "/Data/GData.dxg");
    // The sound package is optional. When present, its names are converted from CP1251 and listed
    // on one line.
    std::string sounds;
    if (std::filesystem::exists(gameDir + "/Sound/GSnd.dxg")) {
        TWaveCollection waves;
        waves.LoadFromFile(gameDir + "/Sound/GSnd.dxg");
        for (int i = 0; i < waves.Count(); ++i)
            sounds += std::string(i ? ", " : "") + Cp1251ToUtf8(waves[i].Name());
    }

    const int sheetW = 1560, margin = 16, caption = 34, maxTileW = 520, maxTileH = 200;
    struct Tile {
        TPictureCollectionItem* item;
        double scale;
        int x, y;
    };
    std::vector<Tile> tiles;
    std::vector<std::pair<std::string, int>> headers;
    int y = margin;
    for (Section& s : sections) {
        headers.push_back({s.title + "  (" + std::to_string(s.list.Count()) + " pictures)", y});
        y += 40;
        int x = margin, rowH = 0;
        for (int i = 0; i < s.list.Count(); ++i) {
            TPictureCollectionItem& item = s.list[i];
            const int iw = item.Picture().width, ih = item.Picture().height;
            // Tiles shrink to fit 520 x 200 but never enlarge. An 800 x 600 picture gets min(1,
            // 0.65, 0.33) = 0.33, giving 266 x 200. Width is at least 150 for the captions, and
            // the caption strip adds 34.
            const double scale = std::min({1.0, double(maxTileW) / iw, double(maxTileH) / ih});
            const int w = std::max(150, static_cast<int>(iw * scale)),
                      h = static_cast<int>(ih * scale) + caption;
            // A tile that would cross the right margin starts a new row; rows advance by their
            // tallest tile.
            if (x + w > sheetW - margin) {
                x = margin;
                y += rowH + margin;
                rowH = 0;
            }
            // Points into the section lists, which stay in place because sections is sized once.
            tiles.push_back({&item, scale, x, y});
            x += w + margin;
            rowH = std::max(rowH, h);
        }
        y += rowH + margin * 2;
    }
    if (!sounds.empty()) {
        headers.push_back({"Sound\\GSnd.dxg: " + sounds, y});
        y += 40 + margin;
    }

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetW, y);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.94, 0.95);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    for (const auto& [title, hy] : headers) {
        cairo_set_font_size(cr, 22);
        cairo_set_source_rgb(cr, 0.1, 0.2, 0.3);
        cairo_move_to(cr, margin, hy + 28);
        cairo_show_text(cr, title.c_str());
    }
    for (const Tile& t : tiles) {
        const int iw = t.item->Picture().width, ih = t.item->Picture().height;
        cairo_surface_t* img = sheet::ToSurface(*t.item, true);
        cairo_save(cr);
        cairo_translate(cr, t.x, t.y);
        cairo_scale(cr, t.scale, t.scale);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(img);
        // The pattern grid, cut by the lists' own rule.
        const int pw = t.item->Width(), ph = t.item->Height(), count = t.item->PatternCount();
        const int cellW = pw + t.item->SkipWidth, cellH = ph + t.item->SkipHeight;
        // Each cell is a pattern plus its skip, and the image width plus one skip counts whole
        // cells. For example, width 880, pattern 110 and skip 0 give 8 columns, and pattern i sits
        // at column i % cols, row i / cols.
        const int cols = std::max(1, (iw + t.item->SkipWidth) / std::max(1, cellW));
        cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
        cairo_set_line_width(cr, 1);
        // The half-pixel offset and 1-pixel shrink keep each 1-pixel line crisp and inside its
        // cell. All rectangles are stroked at once.
        for (int i = 0; i < count; ++i)
            cairo_rectangle(cr, t.x + (i % cols) * cellW * t.scale + 0.5,
                            t.y + (i / cols) * cellH * t.scale + 0.5, pw * t.scale - 1, ph * t.scale - 1);
        cairo_stroke(cr);
        const int imgH = static_cast<int>(ih * t.scale);
        cairo_set_source_rgb(cr, 0.05, 0.1, 0.15);
        // Bold for the name and regular for the info line, so each tile selects both again.
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, t.x, t.y + imgH + 14);
        cairo_show_text(cr, Cp1251ToUtf8(t.item->Name()).c_str());
        char info[128];
        std::snprintf(info, sizeof info, "%dx%d  pattern %dx%d  x%d%s", iw, ih, pw, ph, count,
                      t.item->Transparent ? "" : "  opaque");
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_move_to(cr, t.x, t.y + imgH + 28);
        cairo_show_text(cr, info);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, outPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!ok) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Two arguments make the sheet; --mock plus two more writes mock screens. Exceptions become exit
// 1. Any other argument count prints usage and exits 2.
int main(int argc, char** argv) {
    try {
        if (argc == 3) return Sheet(argv[1], argv[2]);
        if (argc == 4 && std::string(argv[1]) == "--mock") {
            TPictureCollection menu, game;
            menu.LoadFromFile(std::string(argv[2]) + "/Data/MData.dxg");
            game.LoadFromFile(std::string(argv[2]) + "/Data/GData.dxg");
            std::filesystem::create_directories(argv[3]);
            return sheet::WriteMockScreens(menu, game, argv[3]) ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "contactsheet: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: contactsheet GAME_DIR OUT.png\n       contactsheet --mock GAME_DIR OUT_DIR\n");
    return 2;
}
