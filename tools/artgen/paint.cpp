/*
 * Colour arithmetic, the Canvas wrapper over an ARGB32 Cairo surface and its context, and the
 * drawing and export helpers built on them. Pictures are drawn through a canvas's context. Paste,
 * Crop and Blur combine or soften whole canvases; they flush before reading pixels, and Blur also
 * marks the surface dirty after writing them. Text goes through SelectFont and TextWidth, and
 * DrawText layers an optional blurred shadow, an outline stroke and a plain or gradient fill.
 * Flatten turns a finished canvas into packed RGB with a black colour key, and the two PNG writers
 * save either form.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vv::art {

// Linear interpolation per channel. t is not clamped: 0 gives a, 1 gives b, and values outside
// 0..1 extrapolate.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Up to 1, every channel is scaled, so 0.5 halves it. Above 1, the colour blends towards white by
// f - 1, capped at full white. Shade(c, 1.25) is a quarter of the way to white, and any f of 2 or
// more gives white.
Rgb Shade(Rgb c, double f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f};
    return Mix(c, {1, 1, 1}, std::min(1.0, f - 1));
}

// Cairo image surfaces start cleared, so a new canvas is fully transparent until drawn on. The
// canvas owns both the surface and the context and frees them in the destructor; disabling copies
// keeps that ownership single.
Canvas::Canvas(int w, int h) : w_(w), h_(h) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    cairo_font_options_t* fo = cairo_font_options_create();
    // Fixed rendering options: the same pixels on every machine with the same fonts.
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, fo);
    cairo_font_options_destroy(fo);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Flushing the source first makes pending drawing on it visible to this read. save/restore keeps
// the source set here from leaking into later drawing. An operator the caller set beforehand, such
// as ADD, still applies to this paint. alpha acts as one opacity over the whole source.
void Canvas::Paste(const Canvas& src, double x, double y, double alpha) {
    cairo_surface_flush(src.surface());
    cairo_save(cr_);
    cairo_set_source_surface(cr_, src.surface(), x, y);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

// The source is offset by (-x, -y) so the requested rectangle lands at the new canvas's origin.
// Parts outside this canvas stay transparent.
std::unique_ptr<Canvas> Canvas::Crop(int x, int y, int w, int h) const {
    auto out = std::make_unique<Canvas>(w, h);
    cairo_surface_flush(surface_);
    cairo_set_source_surface(out->cr(), surface_, -x, -y);
    cairo_paint(out->cr());
    return out;
}

// Works directly on the premultiplied bytes, treating all four channels alike, so colour and alpha
// blur together. Each of the three passes runs a horizontal box and then a vertical box, each 2 *
// radius + 1 wide. A radius below 1 leaves the canvas untouched.
void Canvas::Blur(int radius) {
    if (radius < 1) return;
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // Holds one row or column, four bytes per pixel, so the blur reads unmodified values while it
    // writes back in place.
    std::vector<int> line(std::max(w_, h_) * 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            const int n = dir == 0 ? w_ : h_;
            const int lines = dir == 0 ? h_ : w_;
            for (int l = 0; l < lines; ++l) {
                auto px = [&](int i) -> uint8_t* {
                    return dir == 0 ? data + l * stride + i * 4 : data + i * stride + l * 4;
                };
                for (int i = 0; i < n; ++i)
                    for (int k = 0; k < 4; ++k)
                        line[i * 4 + k] = px(i)[k];
                // The window is seeded with indices -radius..radius clamped to the line's ends.
                // With radius 2, the first sum is 3 * line[0] + line[1] + line[2], so edge pixels
                // repeat rather than count as empty.
                for (int k = 0; k < 4; ++k) {
                    int sum = 0;
                    for (int i = -radius; i <= radius; ++i)
                        sum += line[std::clamp(i, 0, n - 1) * 4 + k];
                    for (int i = 0; i < n; ++i) {
                        // Integer division truncates, so each pass can only round values down.
                        px(i)[k] = static_cast<uint8_t>(sum / (2 * radius + 1));
                        // Slides the window by one pixel: add the entering sample and drop the
                        // leaving one, both clamped. This keeps the cost per pixel independent of
                        // the radius.
                        sum += line[std::min(i + radius + 1, n - 1) * 4 + k];
                        sum -= line[std::max(i - radius, 0) * 4 + k];
                    }
                }
            }
        }
    }
    // Required after writing pixels directly, before the surface is drawn from or saved.
    cairo_surface_mark_dirty(surface_);
}

void SetColor(cairo_t* cr, Rgb c, double a) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

void FillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c, double a) {
    SetColor(cr, c, a);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Builds only a closed sub-path; the caller fills or strokes it. The radius is capped at half the
// width and half the height, so a 20 x 10 box with r 8 gets r 5 and semicircular ends. The arcs
// run clockwise from the top-right corner.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void VerticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    // The gradient depends only on y, running from top at y to bottom at y + h.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void SelectFont(cairo_t* cr, Font f, double size) {
    switch (f) {
    case Font::Display:
        cairo_select_font_face(cr, "Comfortaa", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        break;
    case Font::DisplayRegular:
        cairo_select_font_face(cr, "Comfortaa", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        break;
    case Font::Sans:
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        break;
    case Font::SansBold:
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        break;
    }
    cairo_set_font_size(cr, size);
}

// Measures inside save/restore, so the caller's font is unchanged. Returns the advance (how far
// the pen moves), not the inked bounds.
double TextWidth(cairo_t* cr, const std::string& utf8, Font f, double size) {
    cairo_save(cr);
    SelectFont(cr, f, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    cairo_restore(cr);
    return e.x_advance;
}

double DrawText(Canvas& c, const std::string& utf8, double x, double y, const TextStyle& st) {
    cairo_t* cr = c.cr();
    const double width = TextWidth(cr, utf8, st.font, st.size);
    if (st.shadow > 0) {
        // The shadow is blurred on its own layer so it never softens the letters themselves.
        const int pad = static_cast<int>(st.size);
        Canvas sh(static_cast<int>(width) + 2 * pad, static_cast<int>(st.size * 1.6) + 2 * pad);
        SelectFont(sh.cr(), st.font, st.size);
        // Combined with the paste offset, this places the shadow at (x + 2, y + 3), below and to
        // the right of the letters.
        cairo_move_to(sh.cr(), pad + 2, pad + st.size * 1.15 + 3);
        cairo_text_path(sh.cr(), utf8.c_str());
        cairo_set_source_rgba(sh.cr(), 0, 0.03, 0.08, st.shadow);
        cairo_fill_preserve(sh.cr());
        // The shadow is also stroked, 2 wider than the outline, so it reaches past the outline
        // drawn later.
        cairo_set_line_width(sh.cr(), st.outlineWidth + 2);
        cairo_stroke(sh.cr());
        // The blur radius is a tenth of the size, at least 1; size 20 gives 2.
        sh.Blur(std::max(1, static_cast<int>(st.size / 10)));
        c.Paste(sh, x - pad, y - st.size * 1.15 - pad);
    }
    cairo_save(cr);
    SelectFont(cr, st.font, st.size);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, utf8.c_str());
    // The stroke is painted before the fill at twice the requested width. The fill then covers its
    // inner half, leaving outlineWidth visible outside the glyphs. Round joins avoid spikes at
    // sharp corners.
    if (st.outlineWidth > 0) {
        SetColor(cr, st.outline);
        cairo_set_line_width(cr, st.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    // A negative fillBottom.r marks a plain fill. Otherwise the gradient runs from fill, 0.8 *
    // size above the baseline, to fillBottom at the baseline; glyph parts outside that span take
    // the end colours.
    if (st.fillBottom.r >= 0) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y - st.size * 0.8, 0, y);
        cairo_pattern_add_color_stop_rgb(p, 0, st.fill.r, st.fill.g, st.fill.b);
        cairo_pattern_add_color_stop_rgb(p, 1, st.fillBottom.r, st.fillBottom.g, st.fillBottom.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    } else {
        SetColor(cr, st.fill);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    return width;
}

// Measures once here and again inside DrawText. The left edge is cx minus half the advance.
double DrawTextCentred(Canvas& c, const std::string& utf8, double cx, double y, const TextStyle& st) {
    const double w = TextWidth(c.cr(), utf8, st.font, st.size);
    return DrawText(c, utf8, cx - w / 2, y, st);
}

// Reads native-order ARGB32 words, so alpha is the top byte and the colours are premultiplied. The
// matte is rounded to 0..255; for example, 0.5 becomes 128.
Flat Flatten(const Canvas& c, Rgb matte, int cut) {
    cairo_surface_flush(c.surface());
    const uint8_t* data = cairo_image_surface_get_data(c.surface());
    const int stride = cairo_image_surface_get_stride(c.surface());
    Flat f;
    f.w = c.w();
    f.h = c.h();
    f.rgb.resize(static_cast<size_t>(f.w) * f.h * 3);
    const int mr = static_cast<int>(matte.r * 255 + 0.5), mg = static_cast<int>(matte.g * 255 + 0.5),
              mb = static_cast<int>(matte.b * 255 + 0.5);
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const int a = p >> 24;
            int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255; // premultiplied
            char* out = &f.rgb[(static_cast<size_t>(y) * f.w + x) * 3];
            // With the default cut of 48, alpha 47 becomes the black key and alpha 48 is kept.
            if (a < cut) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            // Premultiplied colour plus the matte showing through the uncovered part.
            r += mr * (255 - a) / 255;
            // Example: alpha 128, a premultiplied channel of 100 and a matte channel of 18 give
            // 100 + 18 * 127 / 255 = 108.
            g += mg * (255 - a) / 255;
            b += mb * (255 - a) / 255;
            // A kept pixel that blends to pure black would match the key and vanish, so it becomes
            // (1, 1, 1).
            if (r == 0 && g == 0 && b == 0) r = g = b = 1;
            out[0] = static_cast<char>(std::min(r, 255));
            out[1] = static_cast<char>(std::min(g, 255));
            out[2] = static_cast<char>(std::min(b, 255));
        }
    }
    return f;
}

// RGB24 ignores the top byte. Bytes are read as unsigned so values above 127 don't sign-extend
// into neighbouring channels.
bool WritePngRgb(const Flat& f, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.w, f.h);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const auto* in = reinterpret_cast<const uint8_t*>(&f.rgb[(static_cast<size_t>(y) * f.w + x) * 3]);
            *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) =
                0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        }
    cairo_surface_mark_dirty(s);
    // The temporary surface is freed whether or not the write succeeded.
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// Keeps the alpha channel, unlike WritePngRgb.
bool WritePngArgb(const Canvas& c, const std::string& path) {
    cairo_surface_flush(c.surface());
    return cairo_surface_write_to_png(c.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace vv::art
