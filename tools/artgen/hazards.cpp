// The six drifting things a fish may swallow, each shaped after its effect, and
// the two paralysis icons that show the hazard which raised them.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vv::art {
namespace {

// Draws a glowing glass ball in three passes: a soft halo, a radially shaded body, then a dark
// outline. `glow` scales only the halo's opacity, so 1.0 gives a 0.55-alpha inner edge and 0 hides
// the halo.
void Orb(cairo_t* cr, double cx, double cy, double r, Rgb core, Rgb rim, double glow) {
    // Outer glow.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.8, cx, cy, r * 1.25);
    // The halo fades from the rim colour at 0.8r to transparent at 1.25r. The disc filled below
    // covers out to 1.25r, and the body painted next hides the part inside r.
    cairo_pattern_add_color_stop_rgba(g, 0, rim.r, rim.g, rim.b, 0.55 * glow);
    cairo_pattern_add_color_stop_rgba(g, 1, rim.r, rim.g, rim.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, r * 1.25, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Glassy body.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r);
    // The highlight is the core lightened by Shade. The gradient's small start circle is offset up
    // and left, so the bright spot sits toward the top-left.
    const Rgb light = Shade(core, 1.5);
    cairo_pattern_add_color_stop_rgba(p, 0, light.r, light.g, light.b, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.7, core.r, core.g, core.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, rim.r, rim.g, rim.b, 1);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // fill_preserve keeps the body circle as the path, so the outline stroke below traces the same
    // edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Shade(rim, 0.45));
    // The outline is 6% of the radius but never thinner than 1.2, so small orbs keep a visible
    // edge.
    cairo_set_line_width(cr, std::max(1.2, r * 0.06));
    cairo_stroke(cr);
}

// Adds a white elliptical highlight, 0.45r by 0.25r, to the upper-left of a ball of radius r.
void Gloss(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.35, cy - r * 0.45);
    // The arc is built in a scaled space and the matrix is restored before filling. Cairo keeps
    // the path in device space, so the unit circle comes out as an ellipse.
    cairo_scale(cr, r * 0.45, r * 0.25);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, {1, 1, 1}, 0.55);
    cairo_fill(cr);
}

// Draws a zigzag lightning bolt from seven points in a unit box scaled by s around the centre,
// filled and then outlined with rounded joins.
void Bolt(cairo_t* cr, double cx, double cy, double s, Rgb fill) {
    const double pts[][2] = {{0.15, -1},  {-0.5, 0.1},  {-0.02, 0.1}, {-0.2, 1},
                             {0.5, -0.2}, {0.04, -0.2}, {0.3, -1}};
    cairo_move_to(cr, cx + pts[0][0] * s, cy + pts[0][1] * s);
    for (auto& p : pts)
        cairo_line_to(cr, cx + p[0] * s, cy + p[1] * s);
    cairo_close_path(cr);
    SetColor(cr, fill);
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x5A3A00));
    cairo_set_line_width(cr, std::max(1.0, s * 0.08));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Draws a heart about s wide on each side from two mirrored Bézier curves that meet at the top
// notch (cy - 0.4s) and the bottom point (cy + 0.85s). It is shaded from light pink at the
// upper-left to deep red.
void Heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx, cy + s * 0.85);
    cairo_curve_to(cr, cx - s * 1.1, cy + s * 0.1, cx - s * 0.9, cy - s * 0.95, cx, cy - s * 0.4);
    cairo_curve_to(cr, cx + s * 0.9, cy - s * 0.95, cx + s * 1.1, cy + s * 0.1, cx, cy + s * 0.85);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - s * 0.3, cy - s * 0.3, 0, cx, cy, s);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.55, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.78, 0.05, 0.15);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x4A0010));
    cairo_set_line_width(cr, std::max(1.0, s * 0.09));
    cairo_stroke(cr);
}

// Paints back to front: tentacles, bell, sparks, then eyes, so each layer overlays the earlier
// ones. `phase` drives both the tentacle sway and the orbit of the sparks.
void Jellyfish(cairo_t* cr, double cx, double cy, double s, double phase) {
    // Tentacles first, waving.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Five tentacles are spaced 0.28s apart, from cx - 0.56s to cx + 0.56s. The sway offset w
    // flips sign between the two control points, giving an S-curve, and each tentacle lags its
    // neighbour by 1.3 radians.
    for (int i = 0; i < 5; ++i) {
        const double x0 = cx + (i - 2) * s * 0.28;
        cairo_move_to(cr, x0, cy + s * 0.05);
        const double w = std::sin(phase + i * 1.3) * s * 0.18;
        cairo_curve_to(cr, x0 + w, cy + s * 0.45, x0 - w, cy + s * 0.75, x0 + w * 0.7, cy + s * 1.05);
    }
    SetColor(cr, Hex(0xE08CFF), 0.85);
    cairo_set_line_width(cr, std::max(1.2, s * 0.09));
    // All five tentacles are one path, so a single stroke draws them.
    cairo_stroke(cr);
    // Bell.
    cairo_move_to(cr, cx - s * 0.75, cy + s * 0.1);
    cairo_curve_to(cr, cx - s * 0.8, cy - s * 0.95, cx + s * 0.8, cy - s * 0.95, cx + s * 0.75, cy + s * 0.1);
    // The bell's lower edge runs right to left in five scallops 0.3s wide. Scallop i starts at cx
    // + 0.75s - 0.3s·i, so the last one ends at cx - 0.75s, the bell's starting point, before the
    // path closes.
    for (int i = 0; i < 5; ++i) {
        const double x0 = cx + s * 0.75 - (i + 0.5) * s * 0.3;
        cairo_curve_to(cr, x0 + s * 0.08, cy + s * 0.22, x0 - s * 0.08, cy + s * 0.22, x0 - s * 0.15,
                       cy + s * 0.1);
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - s * 0.2, cy - s * 0.45, 0, cx, cy - s * 0.2, s);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.85, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.75, 0.35, 0.95, 0.92);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.45, 0.12, 0.7, 0.95);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x3A0A55));
    cairo_set_line_width(cr, std::max(1.0, s * 0.07));
    cairo_stroke(cr);
    // Stinging sparks.
    SetColor(cr, Hex(0xFFF27A));
    // Three diamond sparks sit 2.1 radians apart on an ellipse 0.95s wide and 0.3s tall, centred
    // below the bell at cy + 0.55s. Advancing phase moves them around that ellipse.
    for (int i = 0; i < 3; ++i) {
        const double a = phase + i * 2.1;
        const double x = cx + std::cos(a) * s * 0.95, y = cy + s * 0.55 + std::sin(a) * s * 0.3;
        cairo_move_to(cr, x - s * 0.08, y);
        cairo_line_to(cr, x, y - s * 0.1);
        cairo_line_to(cr, x + s * 0.08, y);
        cairo_line_to(cr, x, y + s * 0.1);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    // Dazed eyes.
    SetColor(cr, Hex(0x2A0A40));
    cairo_set_line_width(cr, std::max(1.0, s * 0.07));
    // e takes -1 and 1, placing an X-shaped eye 0.25s either side of centre; both eyes are stroked
    // together below.
    for (int e = -1; e <= 1; e += 2) {
        const double ex = cx + e * s * 0.25, ey = cy - s * 0.3;
        cairo_move_to(cr, ex - s * 0.08, ey - s * 0.08);
        cairo_line_to(cr, ex + s * 0.08, ey + s * 0.08);
        cairo_move_to(cr, ex + s * 0.08, ey - s * 0.08);
        cairo_line_to(cr, ex - s * 0.08, ey + s * 0.08);
    }
    cairo_stroke(cr);
}

// Draws text centred on cx with its baseline at `base`, in the display font with a dark outline
// 12% of the font size and at least 1 wide.
void Label(Canvas& c, const std::string& text, double cx, double base, double size, Rgb fill) {
    TextStyle st;
    st.font = Font::Display;
    st.size = size;
    st.fill = fill;
    st.outline = Hex(0x101820);
    st.outlineWidth = std::max(1.0, size * 0.12);
    DrawTextCentred(c, text, cx, base, st);
}

// Draws eight spikes, a light knob on each spike tip, a shaded body over the spike roots, and a
// lamp. The lamp's colour blends from dark red at blink 0 to bright red at blink 1.
void Mine(cairo_t* cr, double cx, double cy, double r, double blink) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 8; ++i) {
        // Spikes sit every 45 degrees, offset by 22.5 degrees, so no spike points straight up
        // where the lamp sits.
        const double a = i * M_PI / 4 + M_PI / 8;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.8, cy + std::sin(a) * r * 0.8);
        cairo_line_to(cr, cx + std::cos(a) * r * 1.3, cy + std::sin(a) * r * 1.3);
    }
    SetColor(cr, Hex(0x2A2F36));
    cairo_set_line_width(cr, r * 0.22);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 + M_PI / 8;
        cairo_arc(cr, cx + std::cos(a) * r * 1.32, cy + std::sin(a) * r * 1.32, r * 0.14, 0, 2 * M_PI);
        // Clearing the current point after each knob keeps cairo from joining the next arc to this
        // one with a straight segment.
        cairo_new_sub_path(cr);
    }
    SetColor(cr, Hex(0xB0B8C0));
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.6, 0.66);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.1, 0.12, 0.15);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x05080B));
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_stroke(cr);
    // Warning lamp.
    cairo_arc(cr, cx, cy - r * 0.55, r * 0.2, 0, 2 * M_PI);
    SetColor(cr, Mix(Hex(0x601010), Hex(0xFF3020), blink));
    cairo_fill(cr);
}

// Draws a coin squashed horizontally by `spin` (1 is round, 0.5 is half width) with a diagonal
// gold gradient whose bright stop sits at `shine`, plus an inner ring at 0.8r.
void Coin(cairo_t* cr, double cx, double cy, double r, double spin, double shine) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Only the path is scaled. Restoring before the fill and stroke keeps the outline width
    // uniform rather than thinned by the squash.
    cairo_scale(cr, spin, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.93, 0.55);
    // The clamp keeps the middle stop strictly between the end stops at 0 and 1.
    cairo_pattern_add_color_stop_rgb(p, std::clamp(shine, 0.05, 0.95), 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.78, 0.5, 0.05);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x6A4000));
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, spin, 1);
    cairo_arc(cr, 0, 0, r * 0.8, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Hex(0xA87000), 0.7);
    cairo_set_line_width(cr, std::max(1.0, r * 0.05));
    cairo_stroke(cr);
}

} // namespace

// Renders one size×size frame of hazard `kind` (1 to 6) and hands ownership to the caller; any
// other kind returns a blank canvas. Phase and pulse use frame % 4: frames 0–3 give phase 0, π/2,
// π, 3π/2 and pulse 0.5, 1, 0.5, 0.
std::unique_ptr<Canvas> DrawHazardFrame(int kind, int frame, int size) {
    auto c = std::make_unique<Canvas>(size, size);
    cairo_t* cr = c->cr();
    const double s = size, cx = s / 2, cy = s / 2;
    const double phase = (frame % 4) * M_PI / 2;
    const double pulse = 0.5 + 0.5 * std::sin(phase);
    switch (kind) {
    case 1: { // growth: a green orb with a rising arrow
        Orb(cr, cx, cy, s * 0.36, Hex(0x3FCF5A), Hex(0x0E7A2A), 0.6 + 0.4 * pulse);
        // The arrow bobs with the same sine as the pulse, by up to 3% of the size. At size 64 and
        // frame 1 it shifts down about 1.9 pixels.
        const double lift = std::sin(phase) * s * 0.03;
        // This is the seven-point outline of an upward arrow: the tip at cy - 0.25s, a head 0.34s
        // wide, and a shaft 0.14s wide reaching down to cy + 0.22s.
        cairo_move_to(cr, cx, cy - s * 0.25 + lift);
        cairo_line_to(cr, cx + s * 0.17, cy - s * 0.04 + lift);
        cairo_line_to(cr, cx + s * 0.07, cy - s * 0.04 + lift);
        cairo_line_to(cr, cx + s * 0.07, cy + s * 0.22 + lift);
        cairo_line_to(cr, cx - s * 0.07, cy + s * 0.22 + lift);
        cairo_line_to(cr, cx - s * 0.07, cy - s * 0.04 + lift);
        cairo_line_to(cr, cx - s * 0.17, cy - s * 0.04 + lift);
        cairo_close_path(cr);
        SetColor(cr, Hex(0xFFFFFF));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x0A4A1A));
        cairo_set_line_width(cr, std::max(1.0, s * 0.03));
        cairo_stroke(cr);
        Gloss(cr, cx, cy, s * 0.36);
        break;
    }
    case 2: // extra life: a heart in a pink bubble
        Orb(cr, cx, cy, s * 0.36, Hex(0xFFB3C8), Hex(0xC23A6A), 0.5 + 0.5 * pulse);
        Heart(cr, cx, cy + s * 0.02, s * (0.2 + 0.025 * pulse));
        Gloss(cr, cx, cy, s * 0.36);
        break;
    case 3: { // paralyses the others: lightning in a crackling blue orb
        Orb(cr, cx, cy, s * 0.36, Hex(0x4FA8FF), Hex(0x0A3A9A), 0.5 + 0.5 * pulse);
        SetColor(cr, Hex(0xE8FBFF), 0.9);
        cairo_set_line_width(cr, std::max(1.0, s * 0.025));
        // Three short crackle strokes, about a third of a turn apart, sit just outside the orb
        // from 0.38s to 0.47s from the centre. They rotate a quarter turn per frame with phase.
        for (int i = 0; i < 3; ++i) {
            const double a = phase + i * 2.09;
            const double r0 = s * 0.38, r1 = s * 0.47;
            cairo_move_to(cr, cx + std::cos(a) * r0, cy + std::sin(a) * r0);
            cairo_line_to(cr, cx + std::cos(a + 0.15) * (r0 + r1) / 2 + 2,
                          cy + std::sin(a + 0.15) * (r0 + r1) / 2);
            cairo_line_to(cr, cx + std::cos(a + 0.05) * r1, cy + std::sin(a + 0.05) * r1);
        }
        cairo_stroke(cr);
        Bolt(cr, cx, cy, s * 0.27, Hex(0xFFE23A));
        Gloss(cr, cx, cy, s * 0.36);
        break;
    }
    case 4: { // +50 points: a spinning gold coin
        // spin runs 1, 0.75, 0.5, 0.75 over frames 0–3, so the coin narrows and widens.
        const double spin = 0.75 + 0.25 * std::cos(phase);
        // shine uses the raw frame: 0.2, 0.4, 0.6 and 0.8 for frames 0–3 sweep the highlight
        // across the coin.
        Coin(cr, cx, cy - s * 0.07, s * 0.34, spin, 0.2 + 0.2 * frame);
        Label(*c, "+50", cx, cy + s * 0.4, s * 0.3, Hex(0xFFF27A));
        break;
    }
    case 5: // paralyses yourself: a stinging jellyfish
        Jellyfish(cr, cx, cy - s * 0.12, s * 0.38, phase);
        break;
    case 6: // -50 points: a sea mine
        // The mine's lamp follows pulse, so it is brightest at frame 1 and darkest at frame 3.
        Mine(cr, cx, cy - s * 0.08, s * 0.27, pulse);
        Label(*c, "−50", cx, cy + s * 0.44, s * 0.28, Hex(0xFF5A4A));
        break;
    }
    return c;
}

// Builds the six hazard sprite strips, named Obj1 to Obj6, and the two paralysis icons, adding
// each to the catalogue.
void AddHazards(Catalogue& cat) {
    const int s = kHazardSize;
    for (int kind = 1; kind <= 6; ++kind) {
        // Four frames of drift animation and a fifth, the rest pose, as the fish have.
        Canvas strip(s * 5, s);
        // Each temporary frame is pasted at x = f·s and freed at the end of the statement; the
        // fifth slot is drawn as frame 0.
        for (int f = 0; f < 5; ++f)
            strip.Paste(*DrawHazardFrame(kind, f == 4 ? 0 : f, s), f * s, 0);
        // The strip is flattened onto WaterMatte and registered with an s×s frame size.
        cat.Add(Package::Game, "Obj" + std::to_string(kind), Flatten(strip, WaterMatte()), s, s);
    }
    // The paralysis icons sit in the light HUD band: a ring and the hazard that caused them.
    for (int which = 0; which < 2; ++which) {
        const int n = 56;
        Canvas icon(n, n);
        cairo_t* cr = icon.cr();
        // The ring's radius is n/2 - 2 = 26, so with the 2.5-wide stroke it reaches 27.25 and
        // stays inside the 56-pixel icon.
        cairo_arc(cr, n / 2.0, n / 2.0, n / 2.0 - 2, 0, 2 * M_PI);
        SetColor(cr, which == 0 ? Hex(0x123C7A) : Hex(0x4A1466));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0xFFE23A));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        // Icon 0 shows the bolt used by hazard 3 and icon 1 the jellyfish of hazard 5. The
        // jellyfish gets a fixed phase, so it is a single still pose.
        if (which == 0) {
            Bolt(cr, n / 2.0, n / 2.0, n * 0.34, Hex(0xFFE23A));
        } else {
            Jellyfish(cr, n / 2.0, n * 0.42, n * 0.3, 0.7);
        }
        // Icons are flattened onto a fixed light background and added without a frame size.
        cat.Add(Package::Game, which == 0 ? "MParalich" : "Paralich", Flatten(icon, Hex(0xCFE8EE)));
    }
}

} // namespace vv::art
