/*
 * Decodes device-independent bitmaps into pictures of 0xRRGGBB pixels and encodes pictures back
 * into them. DecodeDib reads a core header, an info header or, when allowed, a V4/V5 header. It
 * checks size, depth and compression and loads the colour table and masks. It then either expands
 * an RLE stream or converts each stored row, turning bottom-up storage into top-down picture rows.
 * DecodeBmpFile strips the 14-byte file header and turns its pixel offset into one relative to the
 * DIB. EncodeDib writes an uncompressed 8-bit or 24-bit bitmap that DecodeDib reads back, and
 * malformed input ends in EPackageError carrying kInvalidDib.
 */
#include "sprites/dib.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "sprites/byte_io.h"

namespace vv {
namespace {

// Compression codes as stored in the info header.
enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3 };

// One colour field of a 16- or 32-bit pixel: where its mask starts and how many bits it spans.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m >> shift); // counts every set bit above the shift
    }
    // Scales the field to 8 bits by repeating its bits, so full scale stays full.
    uint32_t Get(uint32_t px) const {
        // A zero mask yields zero for that channel.
        if (bits == 0) return 0;
        uint32_t v = (px & mask) >> shift;
        // Fields of 8 bits or more keep their top 8 bits.
        if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
        // Narrower fields are repeated until at least 8 bits are filled and the top 8 are taken:
        // for a 5-bit field of 31 the loop builds 1023 over 10 bits and shifting by 2 gives 255,
        // while 16 (10000b) gives 132 (10000100b).
        uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += bits)
            out = (out << bits) | v;
        int total = ((8 + bits - 1) / bits) * bits;
        return (out >> (total - 8)) & 0xFF;
    }
};

[[noreturn]] void Invalid() {
    throw EPackageError(kInvalidDib);
}

} // namespace

Picture DecodeDib(std::span<const uint8_t> dib, const DibOptions& options) {
    Picture pic;
    // An empty input is an empty picture, not an error, matching what EncodeDib returns for an
    // empty picture.
    if (dib.empty()) return pic;
    ByteReader in(dib, kInvalidDib);

    const uint32_t headerSize = in.U32();
    int64_t width = 0, height = 0;
    int bitCount = 0;
    uint32_t compression = kBiRgb, colorsUsed = 0;
    bool core = false;
    // A 12-byte core header holds unsigned 16-bit sizes, so a core picture is never top-down and
    // has no compression or colour count.
    if (headerSize == 12) {
        core = true;
        width = in.U16();
        height = in.U16();
        in.U16(); // planes
        bitCount = in.U16();
    } else if (headerSize == 40 || (options.allowV4V5 && (headerSize == 108 || headerSize == 124))) {
        width = in.I32();
        height = in.I32();
        in.U16();
        bitCount = in.U16();
        compression = in.U32();
        in.Skip(12); // image size, resolution
        colorsUsed = in.U32();
        in.U32(); // important colours
    } else {
        Invalid();
    }

    // A negative height marks rows stored top row first.
    bool topDown = height < 0;
    if (height < 0) height = -height;
    // Each side is capped before the product is taken, so width * height fits in 64 bits; the
    // pixel cap is the smaller of the global one and the caller's.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        width * height > std::min(kMaxPicturePixels, options.maxPixels))
        Invalid();
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        Invalid();
    }
    switch (compression) {
    case kBiRgb:
        break;
    case kBiRle8:
        // RLE data is accepted only bottom-up and at its matching depth.
        if (bitCount != 8 || topDown) Invalid();
        break;
    case kBiRle4:
        if (bitCount != 4 || topDown) Invalid();
        break;
    case kBiBitFields:
        if (bitCount != 16 && bitCount != 32) Invalid();
        break;
    default:
        Invalid();
    }

    // Colour masks: explicit for bit fields (right after a 40-byte header, or
    // inside the later headers), else the standard layouts.
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8 in the low three
    // bytes.
    if (bitCount == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    // The reader stands just after the first 40 header bytes, which is where the masks lie both
    // after an info header and inside a V4/V5 header.
    if (compression == kBiBitFields) {
        for (uint32_t& m : masks)
            m = in.U32();
    }
    // The colour table follows the header and, after a 40-byte header, the masks.
    in.Seek(headerSize + (compression == kBiBitFields && headerSize == 40 ? 12 : 0));
    // A zero colour count means the full table for the depth (2, 16 or 256 entries); deeper
    // pictures read only the entries they list, and the cap of 256 bounds the read either way.
    size_t tableSize = 0;
    if (bitCount <= 8)
        tableSize = colorsUsed != 0 ? colorsUsed : (1u << bitCount);
    else
        tableSize = colorsUsed;
    tableSize = std::min<size_t>(tableSize, 256);
    // Core tables hold 3-byte entries and the others 4 bytes with a reserved fourth; entries are
    // stored blue, green, red.
    const size_t entry = core ? 3 : 4;
    std::vector<uint32_t> table;
    table.reserve(tableSize);
    for (size_t i = 0; i < tableSize; ++i) {
        auto e = in.Bytes(entry);
        table.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
    // The table becomes the palette only for indexed depths; for deeper pictures it is read just
    // to pass over it.
    if (bitCount <= 8) pic.palette = table;
    // An explicit pixel offset, relative to the start of the DIB, overrides the position after the
    // table.
    if (options.pixelOffset) in.Seek(*options.pixelOffset);

    const int w = int(width), h = int(height);
    // Rows are padded to 4 bytes: 3 pixels at 24 bits need 9 bytes and are stored in 12, while 10
    // pixels at 1 bit take 4.
    const size_t stride = (size_t(w) * bitCount + 31) / 32 * 4;
    // Uncompressed rows must all be there before anything is allocated.
    if (compression != kBiRle8 && compression != kBiRle4 && in.Left() / stride < size_t(h)) Invalid();
    pic.width = w;
    pic.height = h;
    pic.pixels.assign(size_t(w) * size_t(h), 0);
    // Indexes beyond the table give black rather than failing.
    auto color = [&](uint32_t index) -> uint32_t { return index < table.size() ? table[index] : 0; };
    auto rowOf = [&](int y) { return topDown ? y : h - 1 - y; }; // stored row -> picture row

    if (compression == kBiRle8 || compression == kBiRle4) {
        // Pixels an RLE stream skips or never reaches keep the first table colour.
        const uint32_t background = color(0);
        std::fill(pic.pixels.begin(), pic.pixels.end(), background);
        const bool four = compression == kBiRle4;
        int64_t x = 0, y = 0; // stored coordinates, bottom row first
        // Pixels that fall outside the picture are dropped but still advance x, so an overlong run
        // cannot write out of bounds.
        auto put = [&](uint32_t index) {
            if (x < w && y < h) pic.pixels[size_t(rowOf(int(y))) * w + size_t(x)] = color(index);
            ++x;
        };
        while (!in.AtEnd()) {
            // Each pair is a count and a value: a nonzero count repeats the value (in RLE4
            // alternating its two nibbles), and a zero count makes the value an escape: 0 ends the
            // line, 1 ends the bitmap, 2 moves by the next two bytes, and larger values start an
            // absolute run of that many pixels.
            uint8_t count = in.U8();
            uint8_t value = in.U8();
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                x += in.U8();
                y += in.U8();
            } else {
                const size_t bytes = four ? (value + 1) / 2 : value;
                auto run = in.Bytes(bytes);
                for (int i = 0; i < value; ++i)
                    put(four ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15) : run[i]);
                // Absolute runs are padded to an even number of bytes; the padding is skipped only
                // when present, so a stream cut there still ends without failing.
                if (bytes % 2) in.Skip(std::min<size_t>(1, in.Left()));
            }
            // Once past the last row no further pixel could land, so reading stops.
            if (y >= h) break;
        }
        return pic;
    }

    const Channel r(masks[0]), g(masks[1]), b(masks[2]);
    // The common 8-8-8 layout takes the low three bytes directly and drops the top byte.
    const bool plain32 = bitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    for (int y = 0; y < h; ++y) {
        // This read does not run short, because the row count was checked against the bytes left
        // before allocation.
        const uint8_t* row = in.Bytes(stride).data();
        uint32_t* out = &pic.pixels[size_t(rowOf(y)) * w];
        switch (bitCount) {
        case 1:
            for (int x = 0; x < w; ++x)
                out[x] = color(row[x >> 3] >> (7 - (x & 7)) & 1);
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                out[x] = color(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                out[x] = color(row[x]);
            break;
        case 24:
            for (int x = 0; x < w; ++x, row += 3)
                out[x] = uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
            break;
        case 16:
            for (int x = 0; x < w; ++x, row += 2) {
                // The little-endian pixel word is split by the channel masks.
                uint32_t px = uint32_t(row[0] | row[1] << 8);
                out[x] = r.Get(px) << 16 | g.Get(px) << 8 | b.Get(px);
            }
            break;
        case 32:
            for (int x = 0; x < w; ++x, row += 4) {
                uint32_t px = uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16 |
                              uint32_t(row[3]) << 24;
                out[x] = plain32 ? px & 0xFFFFFF : r.Get(px) << 16 | g.Get(px) << 8 | b.Get(px);
            }
            break;
        }
    }
    return pic;
}

Picture DecodeBmpFile(std::span<const uint8_t> file, int64_t maxPixels) {
    ByteReader in(file, kInvalidDib);
    // The file header is the signature, 8 bytes of size and reserved fields, and the offset of the
    // pixels from the start of the file.
    if (in.String(2) != "BM") Invalid();
    in.Skip(8);
    const uint32_t offBits = in.U32();
    DibOptions opts;
    opts.allowV4V5 = true;
    opts.maxPixels = maxPixels;
    // The offset becomes relative to the DIB; an offset inside the file header or past the end is
    // ignored, and the pixels are then read right after the table.
    if (offBits >= 14 && offBits < file.size()) opts.pixelOffset = offBits - 14;
    return DecodeDib(file.subspan(14), opts);
}

std::vector<uint8_t> EncodeDib(const Picture& picture) {
    ByteWriter out;
    if (picture.Empty()) return {};
    const int w = picture.width, h = picture.height;

    // Collects distinct colours in first-seen order; a 257th distinct colour empties the palette,
    // which selects 24-bit output.
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint32_t> palette;
    for (uint32_t px : picture.pixels) {
        if (index.count(px)) continue;
        if (palette.size() == 256) {
            palette.clear();
            break;
        }
        index.emplace(px, uint8_t(palette.size()));
        palette.push_back(px);
    }
    const bool indexed = !palette.empty();
    const int bitCount = indexed ? 8 : 24;
    // Same 4-byte row padding as the decoder: 5 pixels at 8 bits take 8 bytes.
    const size_t stride = (size_t(w) * bitCount + 31) / 32 * 4;

    out.U32(40);
    out.I32(w);
    out.I32(h);
    out.U16(1);
    out.U16(uint16_t(bitCount));
    out.U32(kBiRgb);
    // Heights are written positive, so rows go out bottom row first, as the loop below does.
    out.U32(uint32_t(stride * h));
    out.U32(2835); // 72 dpi
    out.U32(2835);
    // The colour count is the exact number of palette entries, so a picture of 3 colours writes a
    // 3-entry table and DecodeDib reads just those.
    out.U32(indexed ? uint32_t(palette.size()) : 0);
    out.U32(0);
    for (uint32_t c : palette) {
        out.U8(uint8_t(c));
        out.U8(uint8_t(c >> 8));
        out.U8(uint8_t(c >> 16));
        out.U8(0);
    }
    // One row buffer is reused; its padding bytes are never written, so they stay zero.
    std::vector<uint8_t> row(stride, 0);
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* src = &picture.pixels[size_t(y) * w];
        for (int x = 0; x < w; ++x) {
            if (indexed) {
                // When indexed, every colour of the picture is in index, since the palette is kept
                // only when the scan saw them all.
                row[x] = index[src[x]];
            } else {
                row[x * 3] = uint8_t(src[x]);
                row[x * 3 + 1] = uint8_t(src[x] >> 8);
                row[x * 3 + 2] = uint8_t(src[x] >> 16);
            }
        }
        out.Bytes(row);
    }
    return out.Take();
}

} // namespace vv
