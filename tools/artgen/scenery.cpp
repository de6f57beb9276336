// The sea itself: the backgrounds with their light and sand, the swaying
// seaweeds and the rising bubbles.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vv::art {
namespace {

// One colour set per background variant. DrawSeaBackground indexes kPalettes directly, so variant
// must be 0, 1 or 2.
struct SeaPalette {
    Rgb surface, deep, sandLight, sandDark, rock, ray;
};

const SeaPalette kPalettes[3] = {
    {Hex(0x2C86B8), Hex(0x061A3A), Hex(0xD9C48E), Hex(0x8C7444), Hex(0x12385A), Hex(0xCFF6FF)}, // menu
    {Hex(0x3296BC), Hex(0x0A2B4C), Hex(0xE2CF98), Hex(0x947A48), Hex(0x164466), Hex(0xD8F8FF)}, // open sea
    {Hex(0x39AFA2), Hex(0x07373E), Hex(0xEAD7A0), Hex(0x9A8450), Hex(0x125048), Hex(0xE6FFF2)}, // lagoon
};

// Rays go on their own transparent layer, which is blurred and then added onto the canvas. Each
// ray is a trapezoid w0 wide at the top and w0 + w1 wide at depth len, shifted sideways by slant.
// Its alpha fades from a to zero at len. Start positions reach 100 past both edges, so rays can
// enter from off-canvas.
void LightRays(Canvas& c, const SeaPalette& pal, uint32_t seed, int count) {
    Canvas rays(c.w(), c.h());
    cairo_t* cr = rays.cr();
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const double x = rng.Uniform(-100, c.w() + 100);
        const double w0 = rng.Uniform(20, 70), w1 = w0 * rng.Uniform(2.5, 4);
        const double slant = rng.Uniform(120, 260);
        const double len = rng.Uniform(380, 560);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, len);
        const double a = rng.Uniform(0.10, 0.22);
        cairo_pattern_add_color_stop_rgba(p, 0, pal.ray.r, pal.ray.g, pal.ray.b, a);
        cairo_pattern_add_color_stop_rgba(p, 1, pal.ray.r, pal.ray.g, pal.ray.b, 0);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + w0, 0);
        cairo_line_to(cr, x + w0 + slant + w1 / 2, len);
        cairo_line_to(cr, x + slant - w1 / 2, len);
        cairo_close_path(cr);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    rays.Blur(10);
    cairo_save(c.cr());
    // ADD brightens what lies beneath instead of covering it. Paste's own save keeps this
    // operator, and the restore here brings back the canvas's previous operator.
    cairo_set_operator(c.cr(), CAIRO_OPERATOR_ADD);
    c.Paste(rays, 0, 0);
    cairo_restore(c.cr());
}

// A row of soft hills along the bottom, used for far rocks and for the sand.
void Ridge(cairo_t* cr, double w, double base, double amp, uint32_t seed, double bottom) {
    // Ten heights for nine segments spanning x = -20 to w + 20, so the hills' ends stay
    // off-canvas. Heights fall between base - amp and base. Only a path is built, for the caller
    // to fill or clip with. The same seed rebuilds the same outline, and the sand depends on that.
    Rng rng(seed);
    const int n = 9;
    double h[n + 1];
    for (int i = 0; i <= n; ++i)
        h[i] = base - rng.Uniform(0, amp);
    cairo_move_to(cr, -20, bottom);
    cairo_line_to(cr, -20, h[0]);
    for (int i = 0; i < n; ++i) {
        const double x0 = -20 + (w + 40) * i / n, x1 = -20 + (w + 40) * (i + 1) / n;
        // Both control points sit at the segment's middle x, one at each end height. This gives a
        // smooth S step between neighbouring heights with flat tops at the joints.
        cairo_curve_to(cr, x0 + (x1 - x0) * 0.5, h[i], x0 + (x1 - x0) * 0.5, h[i + 1], x1, h[i + 1]);
    }
    cairo_line_to(cr, w + 20, bottom);
    cairo_close_path(cr);
}

// Grows a branching tree using an explicit stack. Each branch is a stroked curve towards angle a.
// While d is above 0, it pushes two children turned 0.3 to 0.7 radians each way, 72% as long and
// as wide. Depth 4 gives 1 + 2 + 4 + 8 + 16 = 31 strokes, starting straight up.
void Coral(cairo_t* cr, double x, double y, double s, Rgb col, uint32_t seed, int depth = 4) {
    Rng rng(seed);
    struct Branch {
        double x, y, a, len, w;
        int d;
    };
    std::vector<Branch> stack{{x, y, -M_PI / 2, s, s * 0.16, depth}};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, col);
    while (!stack.empty()) {
        // Popping from the back makes the walk depth-first, which fixes the order in which random
        // angles are drawn for a given seed.
        Branch b = stack.back();
        stack.pop_back();
        const double ex = b.x + std::cos(b.a) * b.len, ey = b.y + std::sin(b.a) * b.len;
        cairo_set_line_width(cr, b.w);
        cairo_move_to(cr, b.x, b.y);
        cairo_curve_to(cr, b.x + std::cos(b.a + 0.3) * b.len * 0.5, b.y + std::sin(b.a + 0.3) * b.len * 0.5,
                       ex, ey, ex, ey);
        cairo_stroke(cr);
        if (b.d > 0) {
            stack.push_back({ex, ey, b.a - rng.Uniform(0.3, 0.7), b.len * 0.72, b.w * 0.72, b.d - 1});
            stack.push_back({ex, ey, b.a + rng.Uniform(0.3, 0.7), b.len * 0.72, b.w * 0.72, b.d - 1});
        }
    }
}

// Each dot is filled on its own because each has its own alpha.
void Specks(Canvas& c, uint32_t seed, int n, double top, double bottom) {
    cairo_t* cr = c.cr();
    Rng rng(seed);
    for (int i = 0; i < n; ++i) {
        const double x = rng.Uniform(0, c.w()), y = rng.Uniform(top, bottom);
        cairo_arc(cr, x, y, rng.Uniform(0.6, 1.8), 0, 2 * M_PI);
        SetColor(cr, {0.85, 0.97, 1}, rng.Uniform(0.15, 0.45));
        cairo_fill(cr);
    }
}

} // namespace

// Always 800 x 600. Layers go back to front: water gradient, surface shimmer, light rays, far
// ridge (with coral in variant 2), a distant school of fish, nearer ridge, rocks on both flanks,
// sand with ripples, pebbles and caustics, vignette, then specks. Each layer seeds its own Rng
// from the variant, so a variant always comes out the same.
std::unique_ptr<Canvas> DrawSeaBackground(int variant) {
    const SeaPalette& pal = kPalettes[variant];
    auto c = std::make_unique<Canvas>(800, 600);
    cairo_t* cr = c->cr();
    {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 600);
        cairo_pattern_add_color_stop_rgb(p, 0, pal.surface.r, pal.surface.g, pal.surface.b);
        // The extra stop at 0.45 keeps the upper water lighter than a two-stop gradient would.
        const Rgb mid = Mix(pal.surface, pal.deep, 0.55);
        cairo_pattern_add_color_stop_rgb(p, 0.45, mid.r, mid.g, mid.b);
        cairo_pattern_add_color_stop_rgb(p, 1, pal.deep.r, pal.deep.g, pal.deep.b);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }
    // Shimmer of the surface seen from below.
    {
        Canvas sh(800, 120);
        Rng rng(11 + variant);
        for (int i = 0; i < 60; ++i) {
            const double x = rng.Uniform(-40, 840), y = rng.Uniform(0, 90), w = rng.Uniform(30, 110);
            cairo_save(sh.cr());
            cairo_translate(sh.cr(), x, y);
            // A unit circle under translate and non-uniform scale becomes an ellipse. Restoring
            // before the fill keeps the path but drops the transform.
            cairo_scale(sh.cr(), w, rng.Uniform(3, 7));
            cairo_arc(sh.cr(), 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(sh.cr());
            // Opacity fades with depth; at y 90 it is a tenth of the random value.
            SetColor(sh.cr(), pal.ray, rng.Uniform(0.08, 0.22) * (1 - y / 100));
            cairo_fill(sh.cr());
        }
        sh.Blur(3);
        c->Paste(sh, 0, 0);
    }
    // Variant 0 gets 9 rays and the others get 7.
    LightRays(*c, pal, 100 + variant, variant == 0 ? 9 : 7);

    // Far rocks, hazy with distance, then nearer ones.
    Ridge(cr, 800, 470, 130, 200 + variant, 600);
    // Far ridge tops lie between 340 and 470. The ridge is tinted towards the water and is 80%
    // opaque, so it reads as distant.
    SetColor(cr, Mix(pal.rock, Mix(pal.surface, pal.deep, 0.6), 0.55), 0.8);
    cairo_fill(cr);
    // Only variant 2 gets coral, with seeds 400 to 406 for the seven stems.
    if (variant == 2) {
        Rng rng(333);
        for (int i = 0; i < 7; ++i)
            Coral(cr, rng.Uniform(0, 800), rng.Uniform(500, 540), rng.Uniform(30, 55),
                  Mix(Hex(0x2E7A70), pal.deep, 0.35), 400 + i, 4);
    }
    // A school of fish far off, only shapes in the haze.
    {
        Rng rng(800 + variant);
        // Variant 1 centres the school at (560, 250), facing left; the others centre it at (160,
        // 300), facing right.
        const double sx = variant == 1 ? 560 : 160, sy = variant == 1 ? 250 : 300;
        const Rgb haze = Mix(pal.deep, Mix(pal.surface, pal.deep, 0.5), 0.5);
        for (int i = 0; i < 22; ++i) {
            // y is sheared by 0.15 of the distance from the centre, so the school slants.
            const double x = sx + rng.Uniform(-90, 90), y = sy + rng.Uniform(-40, 40) + (x - sx) * 0.15;
            const double len = rng.Uniform(9, 14);
            const double dir = variant == 1 ? -1 : 1;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            // A negative x scale mirrors the fish. The shape faces +x, with its nose at 0.5 * len
            // and a forked tail between -0.45 and -0.75 * len.
            cairo_scale(cr, dir, 1);
            cairo_move_to(cr, len * 0.5, 0);
            cairo_curve_to(cr, len * 0.2, -len * 0.3, -len * 0.3, -len * 0.2, -len * 0.45, 0);
            cairo_line_to(cr, -len * 0.75, -len * 0.25);
            cairo_line_to(cr, -len * 0.7, 0);
            cairo_line_to(cr, -len * 0.75, len * 0.25);
            cairo_line_to(cr, -len * 0.45, 0);
            cairo_curve_to(cr, -len * 0.3, len * 0.2, len * 0.2, len * 0.3, len * 0.5, 0);
            cairo_restore(cr);
            SetColor(cr, haze, 0.55);
            cairo_fill(cr);
        }
    }
    // Nearer ridge: tops between 460 and 530, darker and more opaque than the far one.
    Ridge(cr, 800, 530, 70, 300 + variant, 600);
    SetColor(cr, Mix(pal.rock, pal.deep, 0.25), 0.9);
    cairo_fill(cr);
    // Near rocks on the flanks, lit from above.
    for (int side = 0; side < 2; ++side) {
        // dir mirrors side 1 about x = 800. The rock's top is 470 in variant 2; otherwise it is
        // 455 on the left and 480 on the right.
        const double x0 = side ? 800 : 0, dir = side ? -1 : 1;
        const double top = variant == 2 ? 470 : 455 + side * 25;
        cairo_move_to(cr, x0 - dir * 10, 600);
        cairo_line_to(cr, x0 - dir * 10, top + 10);
        cairo_curve_to(cr, x0 + dir * 40, top - 25, x0 + dir * 110, top - 10, x0 + dir * 150, top + 40);
        cairo_curve_to(cr, x0 + dir * 185, top + 75, x0 + dir * 200, top + 110, x0 + dir * 230, 600);
        cairo_close_path(cr);
        // Lit at the top, plain rock colour at 0.45, darkened at the bottom.
        cairo_pattern_t* rp = cairo_pattern_create_linear(0, top - 20, 0, 600);
        const Rgb lit = Mix(pal.rock, pal.surface, 0.35), dark = Shade(pal.rock, 0.45);
        cairo_pattern_add_color_stop_rgb(rp, 0, lit.r, lit.g, lit.b);
        cairo_pattern_add_color_stop_rgb(rp, 0.45, pal.rock.r, pal.rock.g, pal.rock.b);
        cairo_pattern_add_color_stop_rgb(rp, 1, dark.r, dark.g, dark.b);
        cairo_set_source(cr, rp);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(rp);
        SetColor(cr, Shade(pal.rock, 0.35), 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Cracks and moss.
        Rng rng(900 + variant * 2 + side);
        // The six crack polylines share one path and are stroked together after the loop.
        for (int i = 0; i < 6; ++i) {
            const double cx = x0 + dir * rng.Uniform(20, 170), cy = rng.Uniform(top + 30, 590);
            cairo_move_to(cr, cx, cy);
            cairo_rel_line_to(cr, dir * rng.Uniform(5, 20), rng.Uniform(6, 18));
            cairo_rel_line_to(cr, dir * rng.Uniform(-10, 10), rng.Uniform(6, 14));
        }
        SetColor(cr, Shade(pal.rock, 0.3), 0.6);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Moss continues the crack generator, so its blobs depend on the cracks drawn first. Blobs
        // follow my = top - 12 + 140 * (t - 0.3)^2 plus noise: t 0.3 gives top - 12 and t 0.6
        // gives top + 0.6.
        for (int i = 0; i < 30; ++i) {
            const double t = rng.Uniform(0.05, 0.6);
            const double mx = x0 + dir * (t * 150),
                         my = top - 12 + 35 * (t - 0.3) * (t - 0.3) * 4 + rng.Uniform(-2, 6);
            cairo_arc(cr, mx, my, rng.Uniform(2, 5), 0, 2 * M_PI);
            SetColor(cr, Mix(Hex(0x4E8A3A), pal.rock, 0.3), 0.7);
            cairo_fill(cr);
        }
    }

    // Sand with a lit crest.
    Ridge(cr, 800, 578, 26, 500 + variant, 600);
    {
        // Crests run from 552 to 578, so a gradient starting at 548 begins just above the highest
        // crest.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 548, 0, 600);
        cairo_pattern_add_color_stop_rgb(p, 0, pal.sandLight.r, pal.sandLight.g, pal.sandLight.b);
        cairo_pattern_add_color_stop_rgb(p, 1, pal.sandDark.r, pal.sandDark.g, pal.sandDark.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    {
        // Ripples and pebbles on the sand.
        Rng rng(600 + variant);
        cairo_save(cr);
        // The same seed rebuilds the sand outline exactly, so ripples and pebbles are clipped to
        // the sand and stay out of the water.
        Ridge(cr, 800, 578, 26, 500 + variant, 600);
        cairo_clip(cr);
        for (int i = 0; i < 40; ++i) {
            const double x = rng.Uniform(0, 800), y = rng.Uniform(560, 600), w = rng.Uniform(20, 60);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + w / 3, y - 3, x + 2 * w / 3, y - 3, x + w, y);
            SetColor(cr, Shade(pal.sandDark, 0.8), 0.35);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 50; ++i) {
            const double x = rng.Uniform(0, 800), y = rng.Uniform(570, 600);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, rng.Uniform(2, 5), rng.Uniform(1.5, 3));
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Mix(pal.sandDark, Hex(0x504030), rng.Uniform(0, 1)), 0.8);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    // Caustics: the surface's light netting the sand.
    {
        // Stroked ellipses squashed to 1.6 x 0.5 are blurred slightly and pasted at y 530 through
        // the sand clip. The layer covers 530 to 610, but only the sand shows it.
        Canvas net(800, 80);
        Rng rng(1000 + variant);
        for (int i = 0; i < 70; ++i) {
            const double x = rng.Uniform(0, 800), y = rng.Uniform(5, 75), r = rng.Uniform(6, 16);
            cairo_save(net.cr());
            cairo_translate(net.cr(), x, y);
            cairo_scale(net.cr(), 1.6, 0.5);
            cairo_arc(net.cr(), 0, 0, r, 0, 2 * M_PI);
            cairo_restore(net.cr());
            SetColor(net.cr(), {1, 1, 0.9}, rng.Uniform(0.12, 0.3));
            cairo_set_line_width(net.cr(), 1.6);
            cairo_stroke(net.cr());
        }
        net.Blur(1);
        cairo_save(cr);
        Ridge(cr, 800, 578, 26, 500 + variant, 600);
        cairo_clip(cr);
        c->Paste(net, 0, 530);
        cairo_restore(cr);
    }
    // Vignette: darker corners pull the eye to the middle.
    {
        // Transparent within 200 of the centre, reaching 0.45 opacity at 560. The corners are 500
        // away, five sixths of the way along, so they get about 0.375.
        cairo_pattern_t* p = cairo_pattern_create_radial(400, 300, 200, 400, 300, 560);
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0.02, 0.08, 0.45);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }
    // Specks are drawn after the vignette, so it doesn't dim them.
    Specks(*c, 700 + variant, 140, 70, 560);
    return c;
}

namespace {

// One seaweed frond: a tapering ribbon from the root upwards, bending with the current.
void Frond(cairo_t* cr, double x, double base, double height, double width, double sway, Rgb col,
           int leaves) {
    // The frond has 24 segments, with t running from root (0) to tip (1). The bend grows with t²,
    // scaled by sway and height, plus a small wiggle, so the root stays near x. The half-width
    // tapers to 15% at the tip and swells by up to 25% with sin(9t).
    const int n = 24;
    std::vector<double> lx(n + 1), rx(n + 1), ys(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double bend = sway * t * t * height * 0.25 + std::sin(t * 5 + sway) * width * 0.15 * t;
        const double half = width * (1 - t * 0.85) * 0.5 * (1 + 0.25 * std::sin(t * 9));
        ys[i] = base - t * height;
        lx[i] = x + bend - half;
        rx[i] = x + bend + half;
    }
    // Up the left edge and back down the right, closing one ribbon.
    cairo_move_to(cr, lx[0], ys[0]);
    for (int i = 1; i <= n; ++i)
        cairo_line_to(cr, lx[i], ys[i]);
    for (int i = n; i >= 0; --i)
        cairo_line_to(cr, rx[i], ys[i]);
    cairo_close_path(cr);
    // Shades across the frond: dark on the left, brightest at 0.6, base colour on the right.
    cairo_pattern_t* p = cairo_pattern_create_linear(x - width, 0, x + width, 0);
    const Rgb a = Shade(col, 0.65), b = Shade(col, 1.25);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, b.r, b.g, b.b);
    cairo_pattern_add_color_stop_rgb(p, 1, col.r, col.g, col.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Shade(col, 0.35));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // Midrib.
    cairo_move_to(cr, (lx[0] + rx[0]) / 2, ys[0]);
    for (int i = 1; i < n; ++i)
        cairo_line_to(cr, (lx[i] + rx[i]) / 2, ys[i]);
    SetColor(cr, Shade(col, 1.4), 0.5);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Leaf blades along the stem (kelp).
    for (int k = 1; k <= leaves; ++k) {
        // Blades sit at evenly spaced points and alternate sides. Five leaves use points 4, 8, 12,
        // 16 and 20 of 24, and 0 leaves draws none.
        const int i = n * k / (leaves + 1);
        const double cx = (lx[i] + rx[i]) / 2, cy = ys[i];
        const double dir = k % 2 ? 1 : -1;
        cairo_move_to(cr, cx, cy);
        cairo_curve_to(cr, cx + dir * width * 0.9, cy - width * 0.3, cx + dir * width * 1.5 + sway * 3,
                       cy - width * 1.2, cx + dir * width * 1.8 + sway * 4, cy - width * 1.6);
        cairo_curve_to(cr, cx + dir * width * 1.0, cy - width * 1.3, cx + dir * width * 0.4, cy - width * 0.8,
                       cx, cy - width * 0.2);
        cairo_close_path(cr);
        SetColor(cr, Shade(col, 1.1));
        cairo_fill_preserve(cr);
        SetColor(cr, Shade(col, 0.4));
        cairo_stroke(cr);
    }
}

// w and h are one frame's size. Each frond's colour is a random mix of col and col2.
struct WeedStyle {
    int w, h, fronds;
    Rgb col, col2;
    double frondWidth;
    int leaves;
};

// Eight frames are laid side by side in one strip, w apart.
void AddWeed(Catalogue& cat, const char* name, const WeedStyle& st, uint32_t seed) {
    const int frames = 8;
    Canvas strip(st.w * frames, st.h);
    for (int f = 0; f < frames; ++f) {
        Canvas c(st.w, st.h);
        // Re-seeding each frame gives every frond the same position, height, width, colour and
        // offset in all frames. Only phase changes, so the fronds sway instead of jumping.
        Rng rng(seed);
        // A full period over the frames: the loop has no seam.
        const double phase = 2 * M_PI * f / frames;
        for (int i = 0; i < st.fronds; ++i) {
            const double x = st.w * (0.22 + 0.56 * (i + rng.Uniform(0, 0.6)) / st.fronds);
            const double height = st.h * rng.Uniform(0.6, 0.95);
            const double off = rng.Uniform(0, 2 * M_PI);
            const Rgb col = Mix(st.col, st.col2, rng.Uniform(0, 1));
            // sway ranges from -0.8 to 1.0. The root at h + 2 sits below the frame's bottom edge,
            // so no cut end shows.
            Frond(c.cr(), x, st.h + 2, height, st.frondWidth * rng.Uniform(0.8, 1.2),
                  std::sin(phase + off) * 0.9 + 0.1, col, st.leaves);
        }
        strip.Paste(c, f * st.w, 0);
    }
    // Flattened over a fixed matte with the default cut, passing the frame size alongside.
    cat.Add(Package::Game, name, Flatten(strip, Hex(0x123E58)), st.w, st.h);
}

// The gradient's focus is offset up and left, lightening that side, and the rim stop is the most
// opaque, giving a bright edge. A small white dot adds the highlight.
void Bubble(cairo_t* cr, double x, double y, double r) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.97, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 0.75, 0.45, 0.75, 0.9, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.9, 1, 1, 0.95);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.25, 0, 2 * M_PI);
    SetColor(cr, {1, 1, 1}, 0.95);
    cairo_fill(cr);
}

} // namespace

void AddScenery(Catalogue& cat) {
    // Only variants 1 and 2 are added; each gets DrawHudBand and is flattened over black.
    for (int v = 1; v <= 2; ++v) {
        auto sea = DrawSeaBackground(v);
        DrawHudBand(*sea);
        cat.Add(Package::Menu, "FonGame" + std::to_string(v), Flatten(*sea, {0, 0, 0}), 0, 0, false);
    }
    AddWeed(cat, "Vodorosl1", {110, 172, 6, Hex(0x3E9A3A), Hex(0x78B83A), 17, 0}, 1);
    AddWeed(cat, "Vodorosl2", {150, 122, 7, Hex(0xB8455A), Hex(0xE0784A), 13, 0}, 2);
    AddWeed(cat, "Vodorosl3", {124, 236, 3, Hex(0x6E7A22), Hex(0x4E8A32), 11, 5}, 3);
    {
        Canvas c(18, 18);
        Bubble(c.cr(), 9, 9, 7.5);
        // A cut of 24, half the default, keeps the bubble's faint edge pixels instead of turning
        // them into key.
        cat.Add(Package::Game, "Puzir", Flatten(c, Hex(0x1C5A78), 24));
    }
    {
        Canvas c(32, 44);
        // Four bubbles shrink upward in a zigzag.
        Bubble(c.cr(), 12, 34, 8);
        Bubble(c.cr(), 23, 21, 5.5);
        Bubble(c.cr(), 13, 11, 4);
        Bubble(c.cr(), 22, 5, 2.8);
        cat.Add(Package::Game, "Puziri", Flatten(c, Hex(0x1C5A78), 24));
    }
}

} // namespace vv::art
