#pragma once
// Device-independent bitmaps: the pixel data of a BMP file after its 14-byte
// file header.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sprites/picture.h"

namespace vv {

struct DibOptions {
    // Where the pixel rows start, counted from the start of the DIB; by
    // default right after the colour table.
    std::optional<size_t> pixelOffset;
    // Accept the later 108- and 124-byte headers too (reading BMP files for
    // the package tool; packages themselves hold 40- or 12-byte headers).
    bool allowV4V5 = false;
    // A larger picture is refused before anything is allocated.
    int64_t maxPixels = kMaxPicturePixels;
};

// Throws EPackageError("DIB is invalid") on any header or data it cannot read.
// Empty data gives an empty picture.
Picture DecodeDib(std::span<const uint8_t> dib, const DibOptions& options = {});

// A BMP file (with its 14-byte file header).
Picture DecodeBmpFile(std::span<const uint8_t> file, int64_t maxPixels = kMaxPicturePixels);

// Writes a bottom-up DIB with a 40-byte header: 8 bits per pixel with a
// palette when the picture has at most 256 colours, else 24 bits.
std::vector<uint8_t> EncodeDib(const Picture& picture);

} // namespace vv
