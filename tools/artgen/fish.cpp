// The eight fish of the food chain. Each is drawn facing right in a unit box
// (x from tail tip 0 to nose 1, y from top 0 to bottom 1) and scaled to its
// pattern; higher kinds are bigger, darker and better armed. The first three
// are also the players' colours in multiplayer, where a bite reaches as far
// as the picture is wide: they share one size, so no colour bites further.
#include "art.h"

#include <cmath>

namespace vv::art {
namespace {

// Tail selects which outline TailPath draws.
enum class Tail { Fork, Round, Crescent };
// Marks selects which body marking DrawFish paints inside the body clip; None paints nothing.
enum class Marks { None, Bands, Swoosh, Bars, Lines, Spots };

// Holds the drawing parameters for one fish kind. w and h are the pattern size in pixels, and all
// the other lengths are fractions of that box.
struct Look {
    int w, h;
    Rgb back, belly, fin, mark;
    double bodyHalf; // body half-height in units of the box height
    double dorsal;   // dorsal fin height
    double snout;    // 0 round head .. 1 pointed snout
    Tail tail;
    Marks marks;
    // spiky is consulted only when snout is at most 0.9, because the shark's triangular fin takes
    // precedence.
    bool spiky;  // spiny dorsal rays
    // teeth widens the open gape and sets the number of teeth per jaw. It also lengthens the
    // closed mouth line, and at 5 or more it shows two fangs even with the mouth shut.
    int teeth;   // 0 none
    // brow shrinks the pupil. Above 0.05 it adds a lid and brow line, and above 0.5 it turns the
    // pupil dark red.
    double brow; // angle of the brow ridge: fiercer kinds frown
    double eye;  // eye radius in units of the box height
};

// Indexed by kind - 1 for kinds 1..8. The first three entries share 196×124.
const Look kLooks[8] = {
    // A small golden fish: round, big-eyed, harmless.
    {196, 124, Hex(0xE39A12), Hex(0xFFF1A6), Hex(0xFF8A1C), Hex(0xFFFFFF), 0.31, 0.13, 0.0, Tail::Fork,
     Marks::None, false, 0, 0.0, 0.085},
    // Clownfish with white bands.
    {196, 124, Hex(0xF2661A), Hex(0xFFB266), Hex(0xF47B20), Hex(0xFFFFFF), 0.31, 0.13, 0.1, Tail::Round,
     Marks::Bands, false, 0, 0.0, 0.078},
    // Blue tang with a yellow tail.
    {196, 124, Hex(0x1D4CC8), Hex(0x62B0FF), Hex(0xFFD21F), Hex(0x0B1440), 0.33, 0.14, 0.2, Tail::Crescent,
     Marks::Swoosh, false, 0, 0.1, 0.072},
    // Green perch, barred, red fins, spiny back.
    {228, 148, Hex(0x3F7A2A), Hex(0xDDEB93), Hex(0xE0552A), Hex(0x1F3B12), 0.29, 0.18, 0.3, Tail::Fork,
     Marks::Bars, true, 0, 0.25, 0.064},
    // Purple angelfish with tall sails.
    {244, 164, Hex(0x6A3FA0), Hex(0xE6BDF2), Hex(0x8A4FC0), Hex(0xFFD84A), 0.29, 0.17, 0.2, Tail::Crescent,
     Marks::Lines, false, 2, 0.3, 0.06},
    // Red snapper: spines and a first row of teeth.
    {266, 168, Hex(0xB3202A), Hex(0xFFB5A3), Hex(0xD93A2E), Hex(0x6E0D14), 0.29, 0.2, 0.45, Tail::Fork,
     Marks::None, true, 5, 0.45, 0.056},
    // Grouper: heavy, spotted, wide jaw.
    {292, 176, Hex(0x5E452A), Hex(0xCFA877), Hex(0x6F5431), Hex(0x2A1C0E), 0.33, 0.16, 0.35, Tail::Round,
     Marks::Spots, true, 7, 0.6, 0.05},
    // The shark: the top of the chain.
    {324, 180, Hex(0x3C5566), Hex(0xE2EAEE), Hex(0x2F4554), Hex(0x1A2833), 0.24, 0.26, 1.0, Tail::Crescent,
     Marks::None, false, 9, 0.8, 0.045},
};

struct Pt {
    double x, y;
};

// Builds, but does not fill, a closed outline: from the nose over the forehead and back to the
// caudal peduncle at baseX, down across it, then along the belly and chin back to the nose.
// DrawFish rebuilds it for filling, clipping and outlining, always with the same swing, so every
// use matches. For kind 1 (H 124, bodyHalf 0.31), hb is 38.44, cy is 62, and the nose point lies
// at (189.14, 64.48).
void BodyPath(cairo_t* cr, const Look& L, double W, double H, double bend) {
    const double hb = L.bodyHalf * H;
    const double cy = 0.5 * H;
    const double nose = 0.965 * W;
    const double noseY = cy + (0.04 + 0.06 * L.snout) * H * 0.5;
    const double baseX = 0.3 * W;
    const double ped = hb * 0.32; // caudal peduncle half-height
    // Shifts only the peduncle end vertically. For example, swing 0.85 at H 124 moves it by about
    // 3.2 px.
    const double b = bend * H * 0.03;
    cairo_move_to(cr, nose, noseY);
    // Upper profile: forehead then back.
    cairo_curve_to(cr, nose - (0.05 + 0.08 * L.snout) * W, cy - hb * (0.75 - 0.25 * L.snout), 0.72 * W,
                   cy - hb * 1.05, 0.55 * W, cy - hb);
    cairo_curve_to(cr, 0.42 * W, cy - hb * 0.95, 0.35 * W, cy - ped * 1.4 + b, baseX, cy - ped + b);
    cairo_line_to(cr, baseX, cy + ped + b);
    // Lower profile: belly then chin.
    cairo_curve_to(cr, 0.36 * W, cy + ped * 1.5 + b, 0.45 * W, cy + hb * 0.98, 0.6 * W, cy + hb);
    cairo_curve_to(cr, 0.76 * W, cy + hb * 1.0, nose - 0.05 * W, cy + hb * (0.6 - 0.2 * L.snout), nose,
                   noseY);
    cairo_close_path(cr);
}

// Builds a closed tail outline. It starts at the top of the peduncle, slightly inside the body
// root, and returns to its bottom; the body drawn later covers the seam. A larger |swing| shortens
// and narrows the tail and tilts its tips. At swing 0.85, len is 0.28W × 0.745 ≈ 0.209W, and tilt
// is 0.085H.
void TailPath(cairo_t* cr, const Look& L, double W, double H, double swing) {
    const double cy = 0.5 * H;
    const double baseX = 0.31 * W;
    const double ped = L.bodyHalf * H * 0.32;
    // Seen from the side a beating tail foreshortens and tilts.
    const double len = (0.28 * W) * (1.0 - 0.3 * std::fabs(swing));
    const double tip = 0.4 * H * (1.0 - 0.1 * std::fabs(swing));
    const double tilt = swing * 0.1 * H;
    const double bx = baseX + swing * 0.012 * W;
    cairo_move_to(cr, bx + 0.01 * W, cy - ped);
    switch (L.tail) {
    case Tail::Fork:
        // A fork has four curves: the upper lobe tip, the notch at 0.6·len, the lower lobe tip,
        // and the return to the peduncle.
        cairo_curve_to(cr, bx - len * 0.4, cy - ped - tip * 0.2 + tilt, bx - len * 0.8, cy - tip * 0.8 + tilt,
                       bx - len, cy - tip * 0.95 + tilt);
        cairo_curve_to(cr, bx - len * 0.75, cy - tip * 0.3 + tilt, bx - len * 0.55, cy + tilt, bx - len * 0.6,
                       cy + tilt * 1.1);
        cairo_curve_to(cr, bx - len * 0.55, cy + tilt, bx - len * 0.75, cy + tip * 0.3 + tilt, bx - len,
                       cy + tip * 0.95 + tilt);
        cairo_curve_to(cr, bx - len * 0.8, cy + tip * 0.8 + tilt, bx - len * 0.4, cy + ped + tip * 0.2 + tilt,
                       bx + 0.01 * W, cy + ped);
        break;
    case Tail::Round:
        // A round tail has two curves meeting at the farthest point, len behind the base at the
        // tilted centre line.
        cairo_curve_to(cr, bx - len * 0.5, cy - tip * 0.9 + tilt, bx - len * 1.05, cy - tip * 0.7 + tilt,
                       bx - len, cy + tilt);
        cairo_curve_to(cr, bx - len * 1.05, cy + tip * 0.7 + tilt, bx - len * 0.5, cy + tip * 0.9 + tilt,
                       bx + 0.01 * W, cy + ped);
        break;
    case Tail::Crescent:
        // A crescent has lobe tips reaching 1.05·len, joined by a concave inner edge at 0.7·len.
        cairo_curve_to(cr, bx - len * 0.4, cy - tip * 0.5 + tilt, bx - len * 0.9, cy - tip + tilt,
                       bx - len * 1.05, cy - tip * 1.05 + tilt);
        cairo_curve_to(cr, bx - len * 0.7, cy - tip * 0.35 + tilt, bx - len * 0.7, cy + tip * 0.35 + tilt,
                       bx - len * 1.05, cy + tip * 1.05 + tilt);
        cairo_curve_to(cr, bx - len * 0.9, cy + tip + tilt, bx - len * 0.4, cy + tip * 0.5 + tilt,
                       bx + 0.01 * W, cy + ped);
        break;
    }
    cairo_close_path(cr);
}

// Fills the current path with a gradient from a lighter fin shade (×1.15) to a darker one (×0.7)
// along (x0, y0)→(x1, y1). The path is preserved so that Outline can stroke it next.
void FinFill(cairo_t* cr, const Look& L, double x0, double y0, double x1, double y1, double alpha = 0.95) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    const Rgb a = Shade(L.fin, 1.15), b = Shade(L.fin, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, alpha * 0.9);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Strokes the current path, and thereby consumes it, in a dark shade of the back colour with round
// joins.
void Outline(cairo_t* cr, const Look& L, double width) {
    SetColor(cr, Shade(L.back, 0.35));
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Draws n - 1 rays between points interpolated along the root edge and along the tip edge,
// skipping both ends. For n = 6 that gives five rays at t = 1/6 .. 5/6, all stroked in one pass at
// half alpha.
void FinRays(cairo_t* cr, const Look& L, Pt root0, Pt root1, Pt tip0, Pt tip1, int n, double width) {
    SetColor(cr, Shade(L.fin, 0.55), 0.5);
    cairo_set_line_width(cr, width);
    for (int i = 1; i < n; ++i) {
        const double t = double(i) / n;
        cairo_move_to(cr, root0.x + (root1.x - root0.x) * t, root0.y + (root1.y - root0.y) * t);
        cairo_line_to(cr, tip0.x + (tip1.x - tip0.x) * t, tip0.y + (tip1.y - tip0.y) * t);
    }
    cairo_stroke(cr);
}

// Paints back to front: tail, dorsal and anal fins, the shaded body, then markings, scales, sheen
// and gills clipped to the body, the body outline, the mouth, the pectoral fin and the eye. swing
// bends the tail and peduncle, flap moves the fins, and mouthOpen cuts a gape.
void DrawFish(Canvas& c, const Look& L, double swing, double flap, bool mouthOpen) {
    cairo_t* cr = c.cr();
    const double W = c.w(), H = c.h();
    const double cy = 0.5 * H;
    const double hb = L.bodyHalf * H;
    // The line width never drops below 1.5 px; at W 196 it is about 2.16.
    const double line = std::max(1.5, W * 0.011);

    // Tail first: the body overlaps its root.
    TailPath(cr, L, W, H, swing);
    FinFill(cr, L, 0.3 * W, cy, 0.02 * W, cy);
    Outline(cr, L, line);
    {
        // Uses the same len formula as TailPath, so the rays end inside the tail that was just
        // drawn.
        const double len = 0.28 * W * (1.0 - 0.3 * std::fabs(swing));
        SetColor(cr, Shade(L.fin, 0.5), 0.45);
        cairo_set_line_width(cr, line * 0.5);
        for (int i = -3; i <= 3; ++i) {
            cairo_move_to(cr, 0.3 * W, cy + i * hb * 0.06);
            cairo_line_to(cr, 0.3 * W - len * 0.85, cy + i * 0.11 * H + swing * 0.1 * H);
        }
        cairo_stroke(cr);
    }

    // Dorsal fin.
    const double dTop = cy - hb - L.dorsal * H;
    {
        const double x0 = 0.42 * W, x1 = 0.74 * W;
        const double sway = flap * 0.015 * W;
        cairo_move_to(cr, x1, cy - hb * 0.92);
        // Of the table's kinds, only the shark has snout above 0.9.
        if (L.snout > 0.9) { // a shark's triangle
            cairo_curve_to(cr, 0.62 * W, cy - hb - L.dorsal * H * 0.6, 0.57 * W + sway, dTop, 0.53 * W + sway,
                           dTop);
            cairo_curve_to(cr, 0.55 * W, cy - hb - L.dorsal * H * 0.5, 0.52 * W, cy - hb * 1.1, 0.47 * W,
                           cy - hb * 0.98);
        } else if (L.spiky) {
            // Zig-zags from x1 back to x0. Odd points dip by 0.6 of the fin height to form
            // notches, and the tips sink by t²·0.3 toward the rear.
            const int spines = 7;
            for (int i = 0; i <= spines; ++i) {
                const double t = double(i) / spines;
                const double x = x1 - (x1 - x0) * t + sway * t;
                const double top = dTop + (i % 2 ? 0.35 : 0.0) * L.dorsal * H + t * t * L.dorsal * H * 0.3;
                cairo_line_to(cr, x + (i % 2 ? 0 : 0.01 * W), i % 2 ? top + L.dorsal * H * 0.25 : top);
            }
            cairo_line_to(cr, x0 - 0.02 * W, cy - hb * 0.88);
        } else {
            cairo_curve_to(cr, x1 - 0.04 * W, dTop + L.dorsal * H * 0.1, 0.58 * W + sway, dTop,
                           0.48 * W + sway, dTop + L.dorsal * H * 0.15);
            cairo_curve_to(cr, x0, dTop + L.dorsal * H * 0.5, x0 - 0.02 * W, cy - hb * 0.9, x0 - 0.04 * W,
                           cy - hb * 0.84);
        }
        cairo_close_path(cr);
        // The gradient runs vertically, from the fin top down to the back line.
        FinFill(cr, L, 0, dTop, 0, cy - hb);
        Outline(cr, L, line);
        FinRays(cr, L, {x1, cy - hb}, {x0, cy - hb}, {0.64 * W + sway, dTop + L.dorsal * H * 0.2},
                {0.46 * W + sway, dTop + L.dorsal * H * 0.3}, 6, line * 0.5);
    }
    // Anal fin under the rear of the belly.
    {
        // The fin depth is a fraction of the dorsal fin height.
        const double depth = L.dorsal * H * (L.bodyHalf > 0.3 && L.dorsal > 0.2 ? 0.9 : 0.55);
        cairo_move_to(cr, 0.58 * W, cy + hb * 0.95);
        cairo_curve_to(cr, 0.54 * W, cy + hb + depth * 0.8, 0.46 * W - flap * 0.01 * W, cy + hb + depth,
                       0.42 * W - flap * 0.01 * W, cy + hb + depth * 0.9);
        cairo_curve_to(cr, 0.42 * W, cy + hb * 0.9, 0.4 * W, cy + hb * 0.7, 0.38 * W, cy + hb * 0.6);
        cairo_close_path(cr);
        FinFill(cr, L, 0, cy + hb, 0, cy + hb + depth);
        Outline(cr, L, line);
    }

    // Body with shading.
    BodyPath(cr, L, W, H, swing);
    {
        // Shades the body darker at the top, in the back colour at 0.42, in the belly colour at
        // 0.8, and slightly darker again at the bottom edge.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - hb, 0, cy + hb);
        const Rgb top = Shade(L.back, 0.8), mid = L.back, low = L.belly;
        cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(p, 0.42, mid.r, mid.g, mid.b);
        cairo_pattern_add_color_stop_rgb(p, 0.8, low.r, low.g, low.b);
        cairo_pattern_add_color_stop_rgb(p, 1, Shade(low, 0.9).r, Shade(low, 0.9).g, Shade(low, 0.9).b);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
    }
    // Saves the state, clips to the body while keeping the path, then clears the path so the
    // markings start fresh. The restore further down removes the clip.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // Markings, clipped to the body.
    switch (L.marks) {
    case Marks::Bands:
        // Bands extend to cy ± H and rely on the clip to trim them to the body. Each is filled
        // white and stroked dark.
        for (double bx : {0.8, 0.58, 0.36}) {
            const double bw = 0.07 * W;
            cairo_move_to(cr, bx * W - bw / 2, cy - H);
            cairo_curve_to(cr, bx * W + bw * 0.6, cy - hb * 0.3, bx * W + bw * 0.6, cy + hb * 0.3,
                           bx * W - bw / 2, cy + H);
            cairo_line_to(cr, bx * W + bw / 2 + 0.02 * W, cy + H);
            cairo_curve_to(cr, bx * W + bw * 1.6, cy + hb * 0.3, bx * W + bw * 1.6, cy - hb * 0.3,
                           bx * W + bw / 2 + 0.02 * W, cy - H);
            cairo_close_path(cr);
            SetColor(cr, Hex(0xFFFFFF));
            cairo_fill_preserve(cr);
            SetColor(cr, Hex(0x1A0A05));
            cairo_set_line_width(cr, line * 1.2);
            cairo_stroke(cr);
        }
        break;
    case Marks::Swoosh:
        cairo_move_to(cr, 0.78 * W, cy - hb * 0.55);
        cairo_curve_to(cr, 0.6 * W, cy - hb * 0.1, 0.45 * W, cy - hb * 0.2, 0.3 * W, cy + hb * 0.2);
        cairo_curve_to(cr, 0.42 * W, cy - hb * 0.5, 0.6 * W, cy - hb * 0.8, 0.78 * W, cy - hb * 0.55);
        SetColor(cr, L.mark, 0.9);
        cairo_fill(cr);
        break;
    case Marks::Bars:
        // Five bars with left edges from 0.4W to 0.74W, filled together in one pass.
        for (int i = 0; i < 5; ++i) {
            const double bx = (0.4 + i * 0.085) * W;
            cairo_move_to(cr, bx, cy - hb * 1.1);
            cairo_curve_to(cr, bx + 0.02 * W, cy - hb * 0.3, bx - 0.01 * W, cy, bx + 0.01 * W, cy + hb * 0.2);
            cairo_line_to(cr, bx + 0.045 * W, cy + hb * 0.1);
            cairo_curve_to(cr, bx + 0.03 * W, cy - hb * 0.2, bx + 0.05 * W, cy - hb * 0.5, bx + 0.04 * W,
                           cy - hb * 1.1);
            cairo_close_path(cr);
        }
        SetColor(cr, L.mark, 0.55);
        cairo_fill(cr);
        break;
    case Marks::Lines:
        cairo_set_line_width(cr, line * 1.3);
        for (int i = 0; i < 4; ++i) {
            const double ox = (0.42 + i * 0.1) * W;
            cairo_move_to(cr, ox, cy - hb * 1.2);
            cairo_curve_to(cr, ox + 0.06 * W, cy - hb * 0.3, ox + 0.06 * W, cy + hb * 0.3, ox, cy + hb * 1.2);
        }
        SetColor(cr, L.mark, 0.75);
        cairo_stroke(cr);
        break;
    case Marks::Spots: {
        // Seeded with the same constant on every call rather than per frame.
        Rng rng(77);
        for (int i = 0; i < 26; ++i) {
            const double x = rng.Uniform(0.32, 0.9) * W, y = cy + rng.Uniform(-1, 0.6) * hb;
            cairo_arc(cr, x, y, rng.Uniform(0.012, 0.024) * W, 0, 2 * M_PI);
            // Starts a new sub-path so the next arc is not joined to this one by a line.
            cairo_new_sub_path(cr);
        }
        SetColor(cr, L.mark, 0.6);
        cairo_fill(cr);
        break;
    }
    case Marks::None:
        break;
    }
    // Scales: faint arcs in rows.
    SetColor(cr, Shade(L.back, 0.5), 0.18);
    cairo_set_line_width(cr, line * 0.45);
    // Scale spacing is at least 5 px; at W 196 it is 6.86 px.
    const double sc = std::max(5.0, W * 0.035);
    for (double x = 0.36 * W; x < 0.74 * W; x += sc)
        for (double y = cy - hb; y < cy + hb; y += sc * 0.8) {
            // Shifts alternate rows by half a scale. Above cy the quotient is negative, so the
            // remainder is 0 or -1 and the shift there is 0 or -sc/2.
            const double ox = (static_cast<int>((y - cy) / (sc * 0.8)) % 2) * sc / 2;
            cairo_new_sub_path(cr);
            // Each arc spans about ±69° around the +x direction, so the scales bulge toward the
            // nose.
            cairo_arc(cr, x + ox, y, sc * 0.55, -M_PI / 2.6, M_PI / 2.6);
        }
    cairo_stroke(cr);
    // Light from above: a soft sheen along the back.
    {
        // A white radial highlight, 38% opaque at its centre on the upper back and fading out at
        // 0.32W. cairo_paint fills only inside the body clip.
        cairo_pattern_t* p =
            cairo_pattern_create_radial(0.66 * W, cy - hb * 0.55, 0, 0.66 * W, cy - hb * 0.55, 0.32 * W);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.38);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        // Transparent from cy down to cy + hb/2, then darkening toward the belly edge.
        cairo_pattern_t* s = cairo_pattern_create_linear(0, cy, 0, cy + hb);
        cairo_pattern_add_color_stop_rgba(s, 0.5, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(s, 1, 0, 0.05, 0.15, 0.25);
        cairo_set_source(cr, s);
        cairo_paint(cr);
        cairo_pattern_destroy(s);
    }
    // Gill cover.
    cairo_move_to(cr, 0.75 * W - L.snout * 0.03 * W, cy - hb * 0.62);
    cairo_curve_to(cr, 0.7 * W, cy - hb * 0.2, 0.7 * W, cy + hb * 0.3, 0.75 * W - L.snout * 0.03 * W,
                   cy + hb * 0.7);
    SetColor(cr, Shade(L.back, 0.4), 0.55);
    cairo_set_line_width(cr, line * 0.9);
    cairo_stroke(cr);
    if (L.snout > 0.9) { // shark gill slits
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, (0.64 - i * 0.025) * W, cy - hb * 0.25);
            cairo_line_to(cr, (0.63 - i * 0.025) * W, cy + hb * 0.35);
        }
        cairo_stroke(cr);
    }
    // Dropping the clip loses the body path, so it is rebuilt for the outline, which is stroked
    // over the markings' edges.
    cairo_restore(cr);
    BodyPath(cr, L, W, H, swing);
    Outline(cr, L, line);

    // Open mouth: a wedge cut into the head, dark inside, teeth for the hunters.
    const double nose = 0.965 * W;
    // Uses the same formula as noseY in BodyPath, so the mouth meets the nose point.
    const double mouthY = cy + (0.04 + 0.06 * L.snout) * H * 0.5;
    if (mouthOpen) {
        // With 0 teeth the gape is 0.75·hb; with 9 teeth it is 1.05·hb.
        const double gape = hb * (0.75 + 0.3 * L.teeth / 9.0);
        const double depth = (0.13 + 0.06 * L.snout) * W;
        const double upper = mouthY - gape * 0.55, lower = mouthY + gape * 0.45;
        // The gape is cut into the head: clip to the body so the jaws keep the fish's outline.
        cairo_save(cr);
        BodyPath(cr, L, W, H, swing);
        cairo_clip(cr);
        cairo_move_to(cr, nose + 0.05 * W, upper - gape * 0.1);
        cairo_line_to(cr, nose - depth, mouthY);
        cairo_line_to(cr, nose + 0.05 * W, lower + gape * 0.1);
        cairo_close_path(cr);
        cairo_pattern_t* p =
            cairo_pattern_create_radial(nose - depth, mouthY, 0, nose - depth, mouthY, depth);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.18, 0.0, 0.02);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.12, 0.18);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
        // The jaws part: the front of the gape is open water.
        cairo_save(cr);
        // CLEAR erases a smaller wedge that starts beyond the nose and reaches only 0.45·depth
        // into the mouth, so the front of the gape becomes transparent while the dark throat
        // behind it stays.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_move_to(cr, nose + 0.06 * W, upper - gape * 0.15);
        cairo_line_to(cr, nose - depth * 0.45, mouthY);
        cairo_line_to(cr, nose + 0.06 * W, lower + gape * 0.15);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
        // Lips along the edge of the jaws, on the head only.
        cairo_save(cr);
        BodyPath(cr, L, W, H, swing);
        cairo_clip(cr);
        cairo_move_to(cr, nose + 0.01 * W, upper);
        cairo_line_to(cr, nose - depth, mouthY);
        cairo_line_to(cr, nose + 0.01 * W, lower);
        SetColor(cr, Shade(L.back, 0.3));
        cairo_set_line_width(cr, line * 1.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
        if (L.teeth > 0) {
            SetColor(cr, Hex(0xFAF7E8));
            // Teeth per jaw: 2 gives 2, 5 gives 3, 7 gives 4, and 9 gives 5.
            const int n = std::max(2, L.teeth / 2 + 1);
            for (int jaw = 0; jaw < 2; ++jaw)
                for (int i = 0; i < n; ++i) {
                    // Spreads the teeth from near the nose backward. Each tooth sits on its jaw
                    // edge, which is interpolated toward the mouth corner; upper teeth point down
                    // and lower teeth point up.
                    const double t = (i + 0.5) / n;
                    const double ex = nose + 0.015 * W - t * depth * 0.85;
                    const double ey = jaw == 0 ? upper + (mouthY - upper) * t : lower + (mouthY - lower) * t;
                    const double tooth = gape * 0.16;
                    cairo_move_to(cr, ex - tooth * 0.35, ey);
                    cairo_line_to(cr, ex + tooth * 0.35, ey);
                    cairo_line_to(cr, ex, ey + (jaw == 0 ? tooth : -tooth));
                    cairo_close_path(cr);
                }
            cairo_fill(cr);
        }
    } else {
        cairo_move_to(cr, nose, mouthY);
        // The closed mouth line grows longer with the teeth count.
        cairo_curve_to(cr, nose - 0.03 * W, mouthY + hb * 0.05, nose - 0.05 * W - L.teeth * 0.004 * W,
                       mouthY + hb * 0.02, nose - 0.06 * W - L.teeth * 0.006 * W, mouthY - hb * 0.04);
        SetColor(cr, Shade(L.back, 0.3));
        cairo_set_line_width(cr, line * 0.9);
        cairo_stroke(cr);
        if (L.teeth >= 5) { // fangs show even with the mouth shut
            SetColor(cr, Hex(0xFAF7E8));
            for (int i = 0; i < 2; ++i) {
                const double ex = nose - (0.015 + i * 0.025) * W;
                cairo_move_to(cr, ex - 0.006 * W, mouthY);
                cairo_line_to(cr, ex + 0.006 * W, mouthY);
                cairo_line_to(cr, ex, mouthY + hb * 0.12);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
        }
    }

    // Pectoral fin, beating.
    {
        const double px = 0.7 * W, py = cy + hb * 0.15;
        // flap from -1 to 1 turns the fin from -0.65 to 0.05 radians.
        const double ang = -0.3 + flap * 0.35;
        cairo_save(cr);
        // Draws the fin in local coordinates around its root. The restore undoes the translation
        // and rotation.
        cairo_translate(cr, px, py);
        cairo_rotate(cr, ang);
        cairo_move_to(cr, 0, -hb * 0.12);
        cairo_curve_to(cr, -0.06 * W, -hb * 0.25, -0.13 * W, -hb * 0.1, -0.15 * W, hb * 0.08);
        cairo_curve_to(cr, -0.1 * W, hb * 0.2, -0.04 * W, hb * 0.15, 0, hb * 0.1);
        cairo_close_path(cr);
        FinFill(cr, L, 0, 0, -0.15 * W, 0, 0.85);
        Outline(cr, L, line * 0.8);
        cairo_restore(cr);
    }

    // Eye with a brow that frowns more the higher the kind.
    {
        // The eye sits slightly further back on pointed snouts.
        const double ex = (0.84 - 0.02 * L.snout) * W, ey = cy - hb * 0.28;
        const double r = L.eye * H;
        cairo_arc(cr, ex, ey, r, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFBFBF2));
        cairo_fill_preserve(cr);
        SetColor(cr, Shade(L.back, 0.3));
        cairo_set_line_width(cr, line * 0.8);
        cairo_stroke(cr);
        // The pupil shrinks with brow: 0.62·r at brow 0, and 0.524·r at 0.8.
        const double pr = r * (0.62 - 0.12 * L.brow);
        cairo_arc(cr, ex + r * 0.22, ey + r * 0.05, pr, 0, 2 * M_PI);
        SetColor(cr, L.brow > 0.5 ? Hex(0x3A0A0A) : Hex(0x0C1420));
        cairo_fill(cr);
        cairo_arc(cr, ex + r * 0.05, ey - r * 0.3, r * 0.22, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFFFFFF), 0.95);
        cairo_fill(cr);
        // True from kind 3 on (brow 0.1).
        if (L.brow > 0.05) {
            // The brow's front end drops by lift, so it slopes down toward the nose; at brow 0.8
            // it drops 1.2·r.
            const double lift = r * 1.5 * L.brow;
            cairo_move_to(cr, ex - r * 1.3, ey - r * 1.25);
            cairo_line_to(cr, ex + r * 1.3, ey - r * 1.25 + lift);
            cairo_line_to(cr, ex + r * 1.3, ey - r * 2.0);
            cairo_line_to(cr, ex - r * 1.3, ey - r * 2.0);
            cairo_close_path(cr);
            // Cover the top of the eye with the head colour: a heavy lid.
            cairo_save(cr);
            // The lid polygon is filled only inside the eye circle widened by one line width.
            cairo_arc(cr, ex, ey, r + line, 0, 2 * M_PI);
            cairo_clip(cr);
            SetColor(cr, Shade(L.back, 0.85));
            cairo_fill_preserve(cr);
            cairo_restore(cr);
            // fill_preserve left the lid polygon as the current path, and the restore does not
            // clear it, so it must be dropped before the brow line is drawn.
            cairo_new_path(cr);
            cairo_move_to(cr, ex - r * 1.2, ey - r * 1.2 + (lift > r ? 0 : 0));
            cairo_line_to(cr, ex + r * 1.25, ey - r * 1.25 + lift);
            SetColor(cr, Shade(L.back, 0.25));
            cairo_set_line_width(cr, line * 1.3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }
}

} // namespace

// kind must be in 1..8, because it indexes kLooks[kind - 1].
void FishPatternSize(int kind, int& w, int& h) {
    w = kLooks[kind - 1].w;
    h = kLooks[kind - 1].h;
}

// frame must be in 0..4. Frames 0..3 alternate the tail swing and the fin flap for a swim cycle;
// frame 4 opens the mouth with swing 0.3 and flap 0.6.
std::unique_ptr<Canvas> DrawFishFrame(int kind, int frame, int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    static const double swing[5] = {0.0, 0.85, 0.0, -0.85, 0.3};
    static const double flap[5] = {1.0, 0.0, -1.0, 0.0, 0.6};
    DrawFish(*c, kLooks[kind - 1], swing[frame], flap[frame], frame == 4);
    return c;
}

// For each kind, lays out five frames side by side in a strip w·5 wide, plus a mirrored strip.
// Both are added to the game package as "Fish<kind>R" and "Fish<kind>L", with pattern size w × h.
void AddFish(Catalogue& cat) {
    for (int kind = 1; kind <= 8; ++kind) {
        int w, h;
        FishPatternSize(kind, w, h);
        Canvas right(w * 5, h), left(w * 5, h);
        for (int f = 0; f < 5; ++f) {
            auto frame = DrawFishFrame(kind, f, w, h);
            right.Paste(*frame, f * w, 0);
            // The left-facing fish is the mirror image, pattern by pattern.
            cairo_save(left.cr());
            // Moves to the right edge of the slot and flips x, so frame x = 0 lands at f·w + w and
            // each frame mirrors within its own slot.
            cairo_translate(left.cr(), f * w + w, 0);
            cairo_scale(left.cr(), -1, 1);
            cairo_set_source_surface(left.cr(), frame->surface(), 0, 0);
            cairo_paint(left.cr());
            cairo_restore(left.cr());
        }
        const std::string n = "Fish" + std::to_string(kind);
        // Each strip is flattened against WaterMatte() before it is added.
        cat.Add(Package::Game, n + "R", Flatten(right, WaterMatte()), w, h);
        cat.Add(Package::Game, n + "L", Flatten(left, WaterMatte()), w, h);
    }
}

} // namespace vv::art
