// The question dialog and the round results table. Their texts are written by
// the game at fixed places; the art gives each kind of text a ground it reads on.
#include "art.h"

#include <cmath>

namespace vv::art {
namespace {

void Frame(Canvas& c, double x, double y, double w, double h, double r) {
    cairo_t* cr = c.cr();
    RoundedRect(cr, x, y, w, h, r);
    SetColor(cr, Hex(0x082030));
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0xA8E6F0));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

} // namespace

void AddDialogs(Catalogue& cat) {
    // "Qtns" stands at (210, 170). Questions and prompts (black, and the red one)
    // sit in its upper half up to y 280; the answers and typed text (white and black)
    // at y 280..345. So: a pale upper field, a mid-tone lower one.
    {
        const int W = 380, H = 210;
        Canvas c(W, H);
        cairo_t* cr = c.cr();
        RoundedRect(cr, 3, 3, W - 6, H - 6, 18);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
        const Rgb pale = Hex(0xE4F1EE), paleLow = Hex(0xC9E2E0), mid = Hex(0x53808F), midLow = Hex(0x3F6B7C);
        const double split = (281.0 - 170) / H;
        cairo_pattern_add_color_stop_rgb(p, 0, pale.r, pale.g, pale.b);
        cairo_pattern_add_color_stop_rgb(p, split - 0.06, paleLow.r, paleLow.g, paleLow.b);
        cairo_pattern_add_color_stop_rgb(p, split + 0.03, mid.r, mid.g, mid.b);
        cairo_pattern_add_color_stop_rgb(p, 1, midLow.r, midLow.g, midLow.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // A few bubbles drifting up the pale field's corners.
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 3; ++k) {
                const double bx = side ? W - 26 - k * 7 : 26 + k * 7, by = 58 - k * 16, br = 6 - k * 1.5;
                cairo_arc(cr, bx, by, br, 0, 2 * M_PI);
                SetColor(cr, Hex(0x8CC4D0), 0.9);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                cairo_arc(cr, bx - br * 0.35, by - br * 0.35, br * 0.3, 0, 2 * M_PI);
                SetColor(cr, Hex(0xFFFFFF));
                cairo_fill(cr);
            }
        // The game's whirlpool as an emblem above the question.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int arm = 0; arm < 3; ++arm) {
            for (double t = 0; t < 1; t += 0.02) {
                const double a = arm * 2.094 + t * 5.2;
                const double r = 24 * (1 - t * 0.85);
                const double x = W / 2.0 + std::cos(a) * r, y = 36 + std::sin(a) * r * 0.55;
                if (t == 0)
                    cairo_move_to(cr, x, y);
                else
                    cairo_line_to(cr, x, y);
            }
            SetColor(cr, Hex(0x3F8FA6), 0.8);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        Frame(c, 4, 4, W - 8, H - 8, 17);
        cat.Add(Package::Menu, "Qtns", Flatten(c, Hex(0x163A50), 128));
    }
    // "Table" is blended into (50, 90)..(750, 490) over the sea; the rows are white,
    // the "OK" under them black.
    {
        const int W = 700, H = 400;
        Canvas c(W, H);
        cairo_t* cr = c.cr();
        RoundedRect(cr, 2, 2, W - 4, H - 4, 22);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.06, 0.22, 0.34);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.02, 0.09, 0.17);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        TextStyle title;
        title.font = Font::Display;
        title.size = 24;
        title.fill = Hex(0xFFE89A);
        title.fillBottom = Hex(0xFFB84A);
        title.outline = Hex(0x061824);
        title.outlineWidth = 2;
        DrawTextCentred(c, "Итоги игры", W / 2.0, 30, title);
        TextStyle head;
        head.font = Font::Display;
        head.size = 13;
        head.fill = Hex(0x9FD8E6);
        const struct {
            const char* t;
            double x;
        } cols[] = {{"№", 20}, {"Игрок", 70}, {"Раунды", 258}, {"Фраги", 440}, {"Очки", 560}};
        for (auto& col : cols)
            DrawText(c, col.t, col.x, 52, head);
        // Rows start at y 60 (screen 150), 30 apart.
        for (int k = 0; k < 6; ++k)
            if (k % 2 == 0) {
                RoundedRect(cr, 12, 56 + 30 * k, W - 24, 30, 6);
                SetColor(cr, Hex(0x2A6A88), 0.35);
                cairo_fill(cr);
            }
        // The "OK" button: black text at (380, 400) on screen.
        RoundedRect(cr, 300, 302, 100, 42, 14);
        cairo_pattern_t* b = cairo_pattern_create_linear(0, 302, 0, 344);
        cairo_pattern_add_color_stop_rgb(b, 0, 0.93, 0.97, 0.96);
        cairo_pattern_add_color_stop_rgb(b, 1, 0.7, 0.86, 0.88);
        cairo_set_source(cr, b);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(b);
        SetColor(cr, Hex(0x0A2A3A));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Frame(c, 4, 4, W - 8, H - 8, 20);
        cat.Add(Package::Menu, "Table", Flatten(c, Hex(0x163A50), 128));
    }
    AddHelpPages(cat);
}

} // namespace vv::art
