#pragma once
// A decoded picture: top-down rows of 0x00RRGGBB pixels, plus the palette it
// was stored with (empty for pictures of more than 8 bits per pixel).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vv {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // width * height, 0x00RRGGBB
    std::vector<uint32_t> palette;

    bool Empty() const { return width <= 0 || height <= 0; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Pictures larger than this are refused as damaged data rather than allocated.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t(4096) * 4096;
// Every picture of one package together: a package of a few kilobytes can
// claim huge pictures (a short RLE run, a JPEG header), and all of them are
// decoded before the first is built, so the sum is capped too. Our own
// packages hold a few million pixels.
inline constexpr int64_t kMaxPackagePixels = int64_t(32) << 20;

// Windows colour (0x00BBGGRR) to our pixel (0x00RRGGBB) and back.
inline uint32_t ColorRefToPixel(uint32_t bgr) {
    return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}
inline uint32_t PixelToColorRef(uint32_t rgb) {
    return ColorRefToPixel(rgb);
}

} // namespace vv
