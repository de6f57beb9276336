#pragma once
// PNG and JPEG pictures in and out of our Picture form.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sprites/picture.h"

namespace vv {

// Decodes a JPEG image. Throws EPackageError("JPEG image is invalid") on
// damaged data and on a picture of more than `maxPixels`, which is refused
// from its header, before the decoder allocates for it; libjpeg's own
// complaints never reach the terminal.
Picture DecodeJpeg(std::span<const uint8_t> jpeg, int64_t maxPixels = kMaxPicturePixels);

// Decodes a PNG. Pixels less than half opaque become `transparentPixel`
// (0x00RRGGBB), the rest are taken as opaque. Throws EPackageError.
Picture DecodePng(std::span<const uint8_t> png, uint32_t transparentPixel = 0);

// Writes the picture as a 24-bit RGB PNG; false on failure.
bool SavePng(const Picture& picture, const std::string& path);

} // namespace vv
