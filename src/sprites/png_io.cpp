/*
 * Decodes PNG data into a Picture and writes a Picture to a PNG file through libpng's simplified
 * API. Decoding reads the header first, refuses sizes past the picture limits, then reads RGBA and
 * packs each pixel as 0x00RRGGBB. Saving writes 8-bit RGB and drops the unused top byte.
 */
#include <png.h>

#include <cstring>

#include "sprites/errors.h"
#include "sprites/image_files.h"

namespace vv {

Picture DecodePng(std::span<const uint8_t> data, uint32_t transparentPixel) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        throw EPackageError("PNG image is invalid");
    // The size is checked before the buffer is allocated, so a damaged header cannot demand a huge
    // allocation.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
        image.height > kMaxPictureSide || int64_t(image.width) * image.height > kMaxPicturePixels) {
        png_image_free(&image);
        throw EPackageError("PNG image is invalid");
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        throw EPackageError("PNG image is invalid");
    }
    Picture pic;
    pic.width = int(image.width);
    pic.height = int(image.height);
    pic.pixels.resize(size_t(pic.width) * pic.height);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Alpha below 128 becomes the caller's transparent pixel: alpha 127 is keyed out, while
        // alpha 128 keeps its colour.
        pic.pixels[i] = p[3] < 128 ? transparentPixel : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return pic;
}

bool SavePng(const Picture& picture, const std::string& path) {
    if (picture.Empty()) return false;
    std::vector<uint8_t> rgb(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        rgb[i * 3] = uint8_t(picture.pixels[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(picture.pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(picture.pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means the rows are packed width * 3 bytes apart.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace vv
