// Drawing helpers shared by every picture of the game: surfaces, colours,
// gradients, soft blur, outlined text and the flattening to colour-keyed RGB.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vv::art {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline Rgb Hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Shade(Rgb c, double f); // f < 1 darker, f > 1 lighter (towards white)

// An ARGB32 Cairo surface with its context; the unit every picture is drawn on.
class Canvas {
  public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int w() const { return w_; }
    int h() const { return h_; }

    // Paints `src` with its top-left corner at (x, y).
    void Paste(const Canvas& src, double x, double y, double alpha = 1.0);
    // Copies the rectangle (x, y, w, h) of this canvas into a new canvas.
    std::unique_ptr<Canvas> Crop(int x, int y, int w, int h) const;
    // Separable box blur, three passes: close enough to a Gaussian for glows and shadows.
    void Blur(int radius);

  private:
    int w_, h_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void SetColor(cairo_t* cr, Rgb c, double a = 1.0);
void FillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c, double a = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void VerticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom);

// Deterministic noise source: the same picture every build.
class Rng {
  public:
    explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 12345u) {}
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double Uniform(double lo = 0, double hi = 1) { return lo + (hi - lo) * (Next() % 1000003) / 1000003.0; }

  private:
    uint32_t s_;
};

enum class Font { Display, DisplayRegular, Sans, SansBold };

struct TextStyle {
    Font font = Font::Display;
    double size = 20;
    Rgb fill{1, 1, 1};
    Rgb outline{0, 0, 0};
    double outlineWidth = 0;  // 0: no outline
    double shadow = 0;        // opacity of a soft drop shadow, 0: none
    Rgb fillBottom{-1, 0, 0}; // r < 0: plain fill, else a vertical gradient to this colour
};

void SelectFont(cairo_t* cr, Font f, double size);
double TextWidth(cairo_t* cr, const std::string& utf8, Font f, double size);
// Draws text with its baseline-left at (x, y); returns the advance width.
double DrawText(Canvas& c, const std::string& utf8, double x, double y, const TextStyle& st);
// Draws text centred horizontally on cx, baseline at y.
double DrawTextCentred(Canvas& c, const std::string& utf8, double cx, double y, const TextStyle& st);

// Turns a canvas into the packed 24-bit picture the game draws with a black colour key.
// Opaque pixels never come out pure black (that would punch a hole); pixels below `cut`
// opacity become the key; partly covered edge pixels are blended over `matte`, the colour
// the picture is usually seen against, so its outline stays smooth on screen.
struct Flat {
    int w = 0, h = 0;
    std::string rgb; // w * h * 3 bytes
};
Flat Flatten(const Canvas& c, Rgb matte, int cut = 48);
bool WritePngRgb(const Flat& f, const std::string& path);
bool WritePngArgb(const Canvas& c, const std::string& path);

} // namespace vv::art
