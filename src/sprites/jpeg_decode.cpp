// libjpeg reports fatal errors through a callback that must not return. We
// leave with longjmp back into a frame that holds no C++ objects with
// destructors, so nothing is skipped on the way out.
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "sprites/errors.h"
#include "sprites/image_files.h"

namespace vv {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

extern "C" void OnJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(err->jump, 1);
}

extern "C" void OnJpegMessage(j_common_ptr) {} // warnings: the picture decodes as well as it can

// A progressive picture may hold any number of scans, each a pass over the
// whole picture; real ones have about ten.
constexpr int kMostScans = 256;

extern "C" void OnJpegProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMostScans)
        OnJpegError(info);
}

bool Acceptable(int64_t w, int64_t h, int64_t maxPixels) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           w * h <= std::min(kMaxPicturePixels, maxPixels);
}

struct Output {
    uint8_t* rgb = nullptr; // filled by the caller after the header is known
    size_t size = 0;
};

// Returns 0 on success, 1 on damaged data, 2 when the picture is too large;
// `prepare` is called once with the size to get the output buffer.
int DecodeRaw(const uint8_t* data, size_t size, int64_t maxPixels, void (*prepare)(void*, int, int, Output&),
              void* user) {
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    err.base.output_message = OnJpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnJpegProgress;
    info.progress = &progress;
    jpeg_read_header(&info, TRUE);
    // The size is known now; a progressive picture would allocate its whole
    // coefficient buffer in jpeg_start_decompress, before the check below.
    if (!Acceptable(info.image_width, info.image_height, maxPixels)) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    // Beyond this the decoder fails rather than allocates: room for the
    // coefficients of the largest picture we accept, and its work rows.
    info.mem->max_memory_to_use = long(std::min(kMaxPicturePixels, maxPixels) * 8 + (16 << 20));
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    if (!Acceptable(w, h, maxPixels) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    Output out;
    prepare(user, w, h, out);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb + size_t(info.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}

struct Target {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
};

void Prepare(void* user, int w, int h, Output& out) {
    auto* t = static_cast<Target*>(user);
    t->w = w;
    t->h = h;
    t->rgb.assign(size_t(w) * size_t(h) * 3, 0);
    out.rgb = t->rgb.data();
    out.size = t->rgb.size();
}

} // namespace

Picture DecodeJpeg(std::span<const uint8_t> jpeg, int64_t maxPixels) {
    if (jpeg.empty()) throw EPackageError("JPEG image is invalid");
    Target target;
    if (DecodeRaw(jpeg.data(), jpeg.size(), maxPixels, Prepare, &target) != 0)
        throw EPackageError("JPEG image is invalid");
    Picture pic;
    pic.width = target.w;
    pic.height = target.h;
    pic.pixels.resize(size_t(target.w) * target.h);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        const uint8_t* p = &target.rgb[i * 3];
        pic.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return pic;
}

} // namespace vv
