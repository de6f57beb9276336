// The HUD band and its icons, the game-over skeleton, the multiplayer round and
// frag plates, and the window icon.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vv::art {
namespace {

// kBandTop and kBandBottom are the ends of the band gradient, and kBandBottom is also the matte
// that the plates and most HUD icons are flattened onto. kBandInk is shared by the captions, the
// rule under the band and the plate outlines.
const Rgb kBandTop = Hex(0xEEF9FB), kBandBottom = Hex(0xB9DEE8), kBandInk = Hex(0x1D5566);

TextStyle Caption() {
    TextStyle st;
    st.font = Font::Display;
    st.size = 10;
    st.fill = kBandInk;
    return st;
}

// The skeleton fits a W by H box along the centre line cy. Each bone group is stroked twice on one
// path: first a dark stroke 2.2 times `line` wide, then a pale core `line` wide, which leaves a
// dark outline around each bone.
void Skeleton(cairo_t* cr, double W, double H, double line) {
    const double cy = H * 0.5;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // stroke_preserve keeps the path, so the second bone() call strokes the same shape. Callers
    // must then clear it with cairo_new_path before drawing the next group.
    auto bone = [&](Rgb c, double wdt) {
        SetColor(cr, c);
        cairo_set_line_width(cr, wdt);
        cairo_stroke_preserve(cr);
    };
    // Tail fan.
    cairo_new_path(cr);
    // There are seven rays from (0.22W, cy), spaced 0.12H apart at the tail end. With i = ±3 they
    // reach cy ± 0.36H, which keeps the fan inside the box.
    for (int i = -3; i <= 3; ++i) {
        cairo_move_to(cr, W * 0.22, cy);
        cairo_line_to(cr, W * 0.03, cy + i * H * 0.12);
    }
    bone(Hex(0x4A5560), line * 2.2);
    bone(Hex(0xF4F1E4), line);
    cairo_new_path(cr);
    // Spine and ribs.
    cairo_move_to(cr, W * 0.2, cy);
    cairo_curve_to(cr, W * 0.4, cy - H * 0.03, W * 0.55, cy - H * 0.02, W * 0.7, cy);
    for (int i = 0; i < 7; ++i) {
        const double x = W * (0.3 + i * 0.055);
        // Ribs grow towards the middle of the spine. At i = 3, sin(π/2) = 1 gives 0.34H. At i = 0
        // or 6, sin(π/8) ≈ 0.38 gives about 0.20H. Rib roots run from x 0.3W to 0.63W.
        const double len = H * (0.12 + 0.22 * std::sin(M_PI * (i + 1) / 8));
        cairo_move_to(cr, x, cy);
        cairo_curve_to(cr, x + W * 0.02, cy - len * 0.5, x + W * 0.01, cy - len, x - W * 0.01, cy - len);
        cairo_move_to(cr, x, cy);
        cairo_curve_to(cr, x + W * 0.02, cy + len * 0.5, x + W * 0.01, cy + len, x - W * 0.01, cy + len);
    }
    bone(Hex(0x4A5560), line * 2.2);
    bone(Hex(0xF4F1E4), line);
    cairo_new_path(cr);
    // Skull.
    cairo_move_to(cr, W * 0.68, cy - H * 0.3);
    cairo_curve_to(cr, W * 0.85, cy - H * 0.36, W * 0.96, cy - H * 0.1, W * 0.97, cy + H * 0.02);
    cairo_curve_to(cr, W * 0.9, cy + H * 0.1, W * 0.93, cy + H * 0.2, W * 0.85, cy + H * 0.26);
    cairo_curve_to(cr, W * 0.76, cy + H * 0.3, W * 0.68, cy + H * 0.25, W * 0.67, cy + H * 0.1);
    cairo_close_path(cr);
    // The gradient spans cy ± 0.3H, the skull's vertical reach. fill_preserve keeps the outline
    // path for the stroke that follows.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - H * 0.3, 0, cy + H * 0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.99, 0.93);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.72, 0.7, 0.64);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x4A5560));
    cairo_set_line_width(cr, line * 0.8);
    cairo_stroke(cr);
    // Empty eye socket and a jaw line.
    cairo_arc(cr, W * 0.83, cy - H * 0.1, H * 0.075, 0, 2 * M_PI);
    SetColor(cr, Hex(0x20262C));
    cairo_fill(cr);
    cairo_move_to(cr, W * 0.96, cy + H * 0.04);
    cairo_line_to(cr, W * 0.82, cy + H * 0.1);
    cairo_move_to(cr, W * 0.76, cy - H * 0.26);
    cairo_curve_to(cr, W * 0.72, cy - H * 0.05, W * 0.72, cy + H * 0.1, W * 0.75, cy + H * 0.24);
    SetColor(cr, Hex(0x4A5560));
    cairo_set_line_width(cr, line * 0.7);
    cairo_stroke(cr);
}

void Plate(Catalogue& cat, const char* name, int w, const std::string& caption) {
    // The canvas is 63 px high, so it holds the band and its rule. Most of the shadow below y 61
    // falls outside it.
    Canvas c(w, 63);
    DrawHudBand(c);
    // The plate covers the single-player caption at the same place.
    cairo_t* cr = c.cr();
    RoundedRect(cr, 2, 16, w - 4, 34, 9);
    SetColor(cr, Hex(0xFFFFFF), 0.55);
    cairo_fill_preserve(cr);
    SetColor(cr, kBandInk, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    DrawText(c, caption, 38, 13, Caption());
    // The plate goes to the Menu package with no pattern size and no transparency.
    cat.Add(Package::Menu, name, Flatten(c, kBandBottom), 0, 0, false);
}

} // namespace

// The shadow is drawn first, below the band (y 61 to 74). The 61 px gradient and the sheen over
// its top 30 px follow.
void DrawHudBand(Canvas& c) {
    cairo_t* cr = c.cr();
    // Shadow under the band.
    {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 61, 0, 74);
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0.05, 0.1, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0.05, 0.1, 0);
        cairo_set_source(cr, p);
        cairo_rectangle(cr, 0, 61, c.w(), 13);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    VerticalGradient(cr, 0, 0, c.w(), 61, kBandTop, kBandBottom);
    // A soft sheen like frosted glass.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 30);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, c.w(), 30);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The ink rule covers y 60 to 62. The white line at y 59 sits just above it as a highlight.
    FillRect(cr, 0, 60, c.w(), 3, kBandInk, 0.85);
    FillRect(cr, 0, 59, c.w(), 1, Hex(0xFFFFFF), 0.7);
    // Only canvases at least 800 wide get the captions, so the narrow plates show a bare band.
    if (c.w() >= 800) {
        DrawText(c, "УРОВЕНЬ", 48, 13, Caption());
        DrawText(c, "ОЧКИ", 656, 13, Caption());
    }
}

std::unique_ptr<Canvas> DrawIcon(int size) {
    auto c = std::make_unique<Canvas>(size, size);
    cairo_t* cr = c->cr();
    const double s = size;
    // The radius s/2 − 1 with a 2 px stroke reaches exactly to the canvas edge.
    cairo_arc(cr, s / 2, s / 2, s / 2 - 1, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(s * 0.4, s * 0.35, 0, s / 2, s / 2, s / 2);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.75, 0.9);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.03, 0.18, 0.38);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x0A2238));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The whirlpool.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The three arms lie 2.094 rad apart (about 2π/3). Each is traced in 50 steps, turning 5.5 rad
    // while the radius shrinks from 0.46s towards 0.07s. For s = 64, that is about 29.4 px down to
    // 4.4 px.
    for (int arm = 0; arm < 3; ++arm) {
        for (double t = 0; t < 1; t += 0.02) {
            const double a = arm * 2.094 + t * 5.5;
            const double r = s * 0.46 * (1 - t * 0.85);
            if (t == 0)
                cairo_move_to(cr, s / 2 + std::cos(a) * r, s / 2 + std::sin(a) * r);
            else
                cairo_line_to(cr, s / 2 + std::cos(a) * r, s / 2 + std::sin(a) * r);
        }
        SetColor(cr, Hex(0xBFF2FF), 0.45);
        cairo_set_line_width(cr, s * 0.035);
        cairo_stroke(cr);
    }
    // The fish is centred: 0.1s + 0.8s/2 = 0.5s and 0.24s + 0.52s/2 = 0.5s.
    auto fish = DrawFishFrame(1, 0, static_cast<int>(s * 0.8), static_cast<int>(s * 0.52));
    c->Paste(*fish, s * 0.1, s * 0.24);
    return c;
}

void AddHud(Catalogue& cat) {
    {
        Canvas c(230, 130);
        // The game-over skeleton is flattened onto WaterMatte, not the band colour.
        Skeleton(c.cr(), 230, 130, 3.2);
        cat.Add(Package::Game, "Skelet", Flatten(c, WaterMatte()));
    }
    // The band holds two rows. The prey skeletons (from y 7) and the growth
    // orb (from y 28) keep to the top row and end above y 44; the lives are
    // drawn from y 20 but sit low, in the bottom row (y 44..58), and to the
    // right of their places, so that the growth digit (from x 338, y 29,
    // reaching about y 50) falls between the fourth life and the fifth.
    {
        auto fish = DrawFishFrame(1, 0, 26, 14);
        Canvas c(57, 39);
        // The 26 by 14 fish fills the canvas's bottom-right corner: 31 + 26 = 57 and 24 + 14 = 38,
        // inside 39.
        c.Paste(*fish, 31, 24);
        cat.Add(Package::Game, "Lifes", Flatten(c, kBandBottom, 64));
    }
    {
        Canvas c(18, 12);
        Skeleton(c.cr(), 18, 12, 1.0);
        cat.Add(Package::Game, "Sklt1", Flatten(c, kBandTop, 64));
    }
    {
        // "Sklt2" is the growth orb from the comment above, one 15 px hazard frame.
        auto orb = DrawHazardFrame(1, 0, 15);
        cat.Add(Package::Game, "Sklt2", Flatten(*orb, kBandBottom, 64));
    }
    // Each plate is as wide as its caption needs: 146 px for rounds and 100 px for frags.
    Plate(cat, "Rounds", 146, "РАУНД");
    Plate(cat, "Frags", 100, "ФРАГИ");
}

} // namespace vv::art
