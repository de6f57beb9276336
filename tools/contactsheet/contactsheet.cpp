// contactsheet ART_DIR OUT.png
// Lays out every picture named in ART_DIR/MData.manifest and ART_DIR/GData.manifest
// on one sheet: the picture (its colour-keyed black shown as a checkerboard), the
// pattern grid in red, and its name, size and pattern geometry.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name, file;
    int patternWidth = 0, patternHeight = 0;
    bool transparent = true;
};

std::vector<Entry> ReadManifest(const std::string& path) {
    std::vector<Entry> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind) || kind != "picture") continue;
        Entry e;
        ls >> e.name >> e.file;
        std::string opt;
        while (ls >> opt) {
            const auto eq = opt.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = opt.substr(0, eq);
            const long value = std::strtol(opt.c_str() + eq + 1, nullptr, 0);
            if (key == "PatternWidth") e.patternWidth = static_cast<int>(value);
            if (key == "PatternHeight") e.patternHeight = static_cast<int>(value);
            if (key == "Transparent") e.transparent = value != 0;
        }
        out.push_back(e);
    }
    return out;
}

// The key colour is invisible in the game; show it as a checkerboard here.
cairo_surface_t* LoadShowingKey(const std::string& path, bool transparent) {
    cairo_surface_t* src = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) return src;
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(src);
    if (!transparent) return out;
    cairo_surface_flush(out);
    unsigned char* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
            if ((*p & 0xFFFFFF) == 0) *p = ((x / 6 + y / 6) % 2) ? 0x2A2F36 : 0x3A414A;
        }
    cairo_surface_mark_dirty(out);
    return out;
}

int PatternCount(int total, int pattern) {
    if (pattern <= 0) return 1;
    int n = total / pattern;
    if (total - n * pattern == pattern) ++n; // the pattern-count rule of the lists
    return std::max(n, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contactsheet ART_DIR OUT.png\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Section {
        std::string title;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections = {{"Data\\MData.dxg", ReadManifest(dir + "/MData.manifest")},
                                     {"Data\\GData.dxg", ReadManifest(dir + "/GData.manifest")}};
    if (sections[0].entries.empty() && sections[1].entries.empty()) {
        std::fprintf(stderr, "contactsheet: no manifests in %s\n", dir.c_str());
        return 1;
    }

    const int sheetW = 1800, margin = 16, caption = 34, maxTileW = 600, maxTileH = 230;
    // First pass: place tiles in rows; second pass: draw.
    struct Tile {
        const Entry* e;
        cairo_surface_t* img;
        double scale;
        int x, y, w, h;
    };
    std::vector<Tile> tiles;
    std::vector<std::pair<std::string, int>> headers;
    int y = margin;
    for (const Section& s : sections) {
        headers.push_back({s.title, y});
        y += 40;
        int x = margin, rowH = 0;
        for (const Entry& e : s.entries) {
            cairo_surface_t* img = LoadShowingKey(dir + "/" + e.file, e.transparent);
            if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
                std::fprintf(stderr, "contactsheet: cannot read %s\n", e.file.c_str());
                return 1;
            }
            const int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
            const double scale = std::min({1.0, double(maxTileW) / iw, double(maxTileH) / ih});
            const int w = std::max(150, static_cast<int>(iw * scale)),
                      h = static_cast<int>(ih * scale) + caption;
            if (x + w > sheetW - margin) {
                x = margin;
                y += rowH + margin;
                rowH = 0;
            }
            tiles.push_back({&e, img, scale, x, y, w, h});
            x += w + margin;
            rowH = std::max(rowH, h);
        }
        y += rowH + margin * 2;
    }

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetW, y);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.94, 0.95);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    for (const auto& [title, hy] : headers) {
        cairo_set_font_size(cr, 24);
        cairo_set_source_rgb(cr, 0.1, 0.2, 0.3);
        cairo_move_to(cr, margin, hy + 28);
        cairo_show_text(cr, title.c_str());
    }
    for (const Tile& t : tiles) {
        const int iw = cairo_image_surface_get_width(t.img), ih = cairo_image_surface_get_height(t.img);
        cairo_save(cr);
        cairo_translate(cr, t.x, t.y);
        cairo_scale(cr, t.scale, t.scale);
        cairo_set_source_surface(cr, t.img, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        // Pattern grid.
        const int pw = t.e->patternWidth > 0 ? t.e->patternWidth : iw;
        const int ph = t.e->patternHeight > 0 ? t.e->patternHeight : ih;
        const int cols = PatternCount(iw, pw), rows = PatternCount(ih, ph);
        cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
        cairo_set_line_width(cr, 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                cairo_rectangle(cr, t.x + c * pw * t.scale + 0.5, t.y + r * ph * t.scale + 0.5,
                                pw * t.scale - 1, ph * t.scale - 1);
            }
        cairo_stroke(cr);
        const int imgH = static_cast<int>(ih * t.scale);
        cairo_set_source_rgb(cr, 0.05, 0.1, 0.15);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, t.x, t.y + imgH + 14);
        cairo_show_text(cr, t.e->name.c_str());
        char info[128];
        std::snprintf(info, sizeof info, "%dx%d  pattern %dx%d  x%d%s", iw, ih, pw, ph, cols * rows,
                      t.e->transparent ? "" : "  opaque");
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_move_to(cr, t.x, t.y + imgH + 28);
        cairo_show_text(cr, info);
        cairo_surface_destroy(t.img);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, argv[2]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!ok) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
