/*
 * Tests the BMP/DIB and JPEG decoders and the DIB encoder. ImageMagick writes a picture in many
 * BMP layouts. Each file's header is checked for the layout asked for, and its decoded pixels are
 * compared with ImageMagick's own PNG of that same file. Hand-built DIBs cover row order, bit
 * fields, short palettes and RLE, and malformed ones must throw EPackageError with kInvalidDib.
 * Pictures with 40- or 12-byte headers and JPEGs are also wrapped in a picture package and read
 * back through TPictureCollection.
 */
#include <gtest/gtest.h>

#include "sprites/byte_io.h"
#include "sprites/dib.h"
#include "sprites/errors.h"
#include "sprites/image_files.h"
#include "sprites/package.h"
#include "sprites/picture_list.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

using fakes::ImageMagick;
using fakes::RunQuiet;
using fakes::TempDir;

// Holds the header fields that prove ImageMagick really wrote the requested layout.
struct BmpHeader {
    uint32_t headerSize = 0;
    int bitCount = 0;
    uint32_t compression = 0;
};

BmpHeader HeaderOf(const std::vector<uint8_t>& file) {
    ByteReader in(file, "short");
    // Skips the 14-byte file header to reach the info header, whose first field is its own size.
    in.Seek(14);
    BmpHeader h;
    h.headerSize = in.U32();
    // The 12-byte core header has 16-bit width and height, so 6 bytes (with planes) come before
    // the bit count. It has no compression field, so compression stays 0. Larger headers have
    // 32-bit sizes, so 10 bytes are skipped there.
    if (h.headerSize == 12) {
        in.Skip(6);
        h.bitCount = in.U16();
    } else {
        in.Skip(10);
        h.bitCount = in.U16();
        h.compression = in.U32();
    }
    return h;
}

// Compares the blue, green and red bytes (shifts 0, 8, 16) and ignores the top byte. A pixel is
// bad when any channel differs by more than tolerance. Only the first three bad pixels are
// reported.
void ExpectSamePixels(const Picture& got, const Picture& want, int tolerance, const std::string& what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    int bad = 0;
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const uint32_t a = got.At(x, y), b = want.At(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) {
                    if (bad++ < 3)
                        ADD_FAILURE()
                            << what << " at " << x << "," << y << ": " << std::hex << a << " vs " << b;
                    // Stops at the first bad channel so each pixel counts once.
                    break;
                }
            }
        }
    }
}

// Pictures written by ImageMagick in every layout it can make, read by our
// decoder and compared with ImageMagick's own reading of the same file.
TEST(Dib, ReadsBitmapsWrittenByImageMagick) {
    TempDir dir;
    const std::string im = ImageMagick();
    // Few colours (for palettes) and many colours (for true colour); odd
    // widths so every row needs padding.
    ASSERT_EQ(RunQuiet(im +
                       " -size 13x7 xc:red -fill blue -draw 'rectangle 2,1 6,4' -fill '#00ff00' -draw "
                       "'point 12,6' -fill white -draw 'point 0,0' " +
                       (dir / "few.png")),
              0);
    ASSERT_EQ(RunQuiet(im + " -size 13x7 gradient:red-blue -fill '#00ff00' -draw 'point 12,6' " +
                       (dir / "many.png")),
              0);
    ASSERT_EQ(RunQuiet(im + " -size 37x21 plasma:fractal -seed 3 " + (dir / "plasma.png")), 0);

    // expect holds header size, bit count and compression (0 none, 1 RLE8, 3 bit fields).
    // Tolerance is 1 only for the 16-bit layouts, whose channels have fewer than 8 bits.
    struct Case {
        const char* name;
        const char* source;
        const char* args;
        BmpHeader expect;
        int tolerance;
    } cases[] = {
        {"24-bit", "many", "-type TrueColor BMP3:", {40, 24, 0}, 0},
        {"8-bit palette", "plasma", "-colors 200 -compress None BMP3:", {40, 8, 0}, 0},
        {"4-bit palette", "few", "-type Palette BMP3:", {40, 4, 0}, 0},
        {"1-bit", "few", "-monochrome BMP3:", {40, 1, 0}, 0},
        {"RLE8", "plasma", "-colors 100 -compress RLE BMP3:", {40, 8, 1}, 0},
        {"RLE8 few colours", "few", "-type Palette -compress RLE BMP3:", {40, 8, 1}, 0},
        {"core 24-bit", "many", "BMP2:", {12, 24, 0}, 0},
        {"core 4-bit", "few", "BMP2:", {12, 4, 0}, 0},
        {"core 8-bit", "plasma", "-colors 100 BMP2:", {12, 8, 0}, 0},
        {"16-bit 565 bit fields", "plasma", "-define bmp:subtype=RGB565 BMP:", {124, 16, 3}, 1},
        {"16-bit 555 bit fields", "plasma", "-define bmp:subtype=RGB555 BMP:", {124, 16, 3}, 1},
        {"32-bit bit fields",
         "plasma",
         "-alpha set -channel A -evaluate set 50% +channel BMP:",
         {124, 32, 3},
         0},
    };
    for (const Case& c : cases) {
        const std::string bmp = dir / (std::string(c.name) + ".bmp");
        const std::string png = dir / (std::string(c.name) + ".png");
        ASSERT_EQ(
            RunQuiet(im + " " + (dir / (std::string(c.source) + ".png")) + " " + c.args + "'" + bmp + "'"), 0)
            << c.name;
        // The reference is ImageMagick's own reading of the BMP just written, saved without alpha,
        // so both decoders see the same file.
        ASSERT_EQ(RunQuiet(im + " '" + bmp + "' -alpha off PNG24:'" + png + "'"), 0) << c.name;
        const auto file = ReadFileBytes(bmp);
        const BmpHeader h = HeaderOf(file);
        EXPECT_EQ(h.headerSize, c.expect.headerSize) << c.name;
        EXPECT_EQ(h.bitCount, c.expect.bitCount) << c.name;
        EXPECT_EQ(h.compression, c.expect.compression) << c.name;
        const Picture want = DecodePng(ReadFileBytes(png));
        ExpectSamePixels(DecodeBmpFile(file), want, c.tolerance, c.name);

        // The 124-byte bit-field files take the else branch.
        if (h.headerSize == 40 || h.headerSize == 12) {
            // The same DIB stored in a package, read through the picture list.
            std::vector<uint8_t> data = {4, 'T', 'D', 'I', 'B'};
            data.insert(data.end(), file.begin() + 14, file.end());
            PicturePackage pkg;
            pkg.items.push_back({});
            pkg.items[0].data = data;
            TPictureCollection list;
            list.LoadFromMemory(WritePicturePackage(pkg));
            ExpectSamePixels(list[0].Picture(), want, c.tolerance, std::string(c.name) + " in a package");
        } else {
            // Packages hold only the 40- and 12-byte headers.
            EXPECT_THROW(DecodeDib(std::span(file).subspan(14)), EPackageError) << c.name;
        }
    }
}

// A DIB with a 40-byte header, built by hand.
struct DibBuilder {
    // By default a 2x2, 24-bit DIB with a 40-byte header.
    int32_t width = 2, height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0, colorsUsed = 0, headerSize = 40;
    std::vector<uint32_t> masks;   // for bit fields
    std::vector<uint32_t> palette; // 0x00RRGGBB
    std::vector<uint8_t> pixels;

    // Writes the 40-byte header fields in their standard order: size, width, height, one plane,
    // bit count, compression, image size, two resolutions, colours used, colours important. Masks,
    // palette and pixels follow.
    std::vector<uint8_t> Bytes() const {
        ByteWriter w;
        w.U32(headerSize);
        w.I32(width);
        w.I32(height);
        w.U16(1);
        w.U16(bitCount);
        w.U32(compression);
        w.U32(uint32_t(pixels.size()));
        w.U32(0);
        w.U32(0);
        w.U32(colorsUsed);
        w.U32(0);
        for (uint32_t m : masks)
            w.U32(m);
        for (uint32_t c : palette)
            w.U32(c);
        w.Bytes(pixels);
        return w.Take();
    }
};

Picture Pixels(int w, int h, std::vector<uint32_t> px) {
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels = std::move(px);
    return p;
}

TEST(Dib, DecodesHandMadeLayouts) {
    struct Case {
        const char* name;
        DibBuilder dib;
        Picture want;
    };
    std::vector<Case> cases;
    {
        DibBuilder d; // top-down rows: the first stored row is the top one
        d.height = -2;
        d.bitCount = 32;
        // Each pixel is stored as blue, green, red, unused, so bytes 1 2 3 give 0x030201.
        d.pixels = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
        cases.push_back({"32-bit top-down", d, Pixels(2, 2, {0x030201, 0x060504, 0x090807, 0x0C0B0A})});
    }
    {
        DibBuilder d; // RGB565 with its masks after the header; bottom-up
        d.bitCount = 16;
        d.compression = 3;
        d.masks = {0xF800, 0x07E0, 0x001F};
        // The little-endian words are 0xF800 (red) and 0x07E0 (green) for the stored first row,
        // which is the bottom row. 0x001F (blue) and 0xFFFF (white) form the top row, which
        // Picture lists first.
        d.pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
        cases.push_back({"565 bit fields", d, Pixels(2, 2, {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00})});
    }
    {
        DibBuilder d; // 32-bit fields in an unusual order
        d.width = 1;
        d.height = 1;
        d.bitCount = 32;
        d.compression = 3;
        d.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
        // The word 0x33221100 gives red 0x11, green 0x22 and blue 0x33 under these masks.
        d.pixels = {0x00, 0x11, 0x22, 0x33};
        cases.push_back({"32-bit fields", d, Pixels(1, 1, {0x112233})});
    }
    {
        DibBuilder d; // default 16-bit layout is 5-5-5
        d.width = 1;
        d.height = 1;
        d.bitCount = 16;
        // 0x7C1F has all five red and blue bits set and no green, giving 0xFF00FF. The two zeros
        // pad the row to four bytes.
        d.pixels = {0x1F, 0x7C, 0, 0};
        cases.push_back({"16-bit 555", d, Pixels(1, 1, {0xFF00FF})});
    }
    {
        DibBuilder d; // a two-entry palette: indexes past it are black
        d.width = 3;
        d.height = 1;
        d.bitCount = 8;
        d.colorsUsed = 2;
        d.palette = {0x102030, 0x405060};
        // Index 7 is beyond the two entries, so that pixel is black. The final 0 pads the
        // three-byte row to four.
        d.pixels = {1, 0, 7, 0};
        cases.push_back({"short palette", d, Pixels(3, 1, {0x405060, 0x102030, 0})});
    }
    {
        DibBuilder d; // true colour with a colour table to skip
        d.width = 1;
        d.height = 1;
        d.colorsUsed = 3;
        d.palette = {1, 2, 3};
        // The three table entries are skipped. B G R then one pad byte give 0xAABBCC.
        d.pixels = {0xCC, 0xBB, 0xAA, 0};
        cases.push_back({"24-bit with a table", d, Pixels(1, 1, {0xAABBCC})});
    }
    {
        DibBuilder d; // RLE8: run, absolute run of odd length (padded), delta, end of line, end
        d.width = 5;
        d.height = 3;
        d.bitCount = 8;
        d.compression = 1;
        d.colorsUsed = 4;
        d.palette = {0x000000, 0x111111, 0x222222, 0x333333};
        // A count with an index is a run. 0,n starts an absolute run, padded to an even length.
        // 0,0 ends a line, 0,2 is followed by a dx,dy move, and 0,1 ends the picture. Pixels never
        // written stay black.
        d.pixels = {2, 1, 0, 3, 2, 3, 2, 0, 0, 0, // bottom row: 1 1 2 3 2, end of line
                    0, 2, 2, 0,                   // delta two right: to (2, 1)
                    1, 3, 0, 0,                   // one 3, end of line
                    5, 2, 0, 1};                  // top row: 2 2 2 2 2, end
        cases.push_back({"RLE8", d,
                         Pixels(5, 3,
                                {0x222222, 0x222222, 0x222222, 0x222222, 0x222222, // top
                                 0, 0, 0x333333, 0, 0,                             // middle
                                 0x111111, 0x111111, 0x222222, 0x333333, 0x222222})});
    }
    {
        DibBuilder d; // RLE4: alternating nibbles, an absolute run of three, end
        d.width = 6;
        d.height = 1;
        d.bitCount = 4;
        d.compression = 2;
        d.colorsUsed = 3;
        d.palette = {0x000000, 0x0000FF, 0x00FF00};
        // 3,0x12 runs three nibbles 1 2 1. 0,3 takes three nibbles 2 1 2 from 0x21 0x20. Indexes 1
        // and 2 map to blue 0xFF and green 0xFF00.
        d.pixels = {3, 0x12, 0, 3, 0x21, 0x20, 0, 1};
        cases.push_back({"RLE4", d, Pixels(6, 1, {0xFF, 0xFF00, 0xFF, 0xFF00, 0xFF, 0xFF00})});
    }
    for (const Case& c : cases)
        ExpectSamePixels(DecodeDib(c.dib.Bytes()), c.want, 0, c.name);
}

TEST(Dib, RefusesWhatItCannotRead) {
    // Starts from a valid 2x2 24-bit DIB with 16 pixel bytes (two 6-byte rows, each padded to 8)
    // and applies one change.
    auto with = [](auto change) {
        DibBuilder d;
        d.pixels.assign(16, 0);
        change(d);
        return d.Bytes();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"64-byte header", with([](DibBuilder& d) { d.headerSize = 64; })},
        {"108-byte header", with([](DibBuilder& d) { d.headerSize = 108; })},
        {"zero width", with([](DibBuilder& d) { d.width = 0; })},
        {"2 bits per pixel", with([](DibBuilder& d) { d.bitCount = 2; })},
        {"RLE8 on 4 bits", with([](DibBuilder& d) { d.compression = 1, d.bitCount = 4; })},
        {"RLE4 on 8 bits", with([](DibBuilder& d) { d.compression = 2; })},
        {"bit fields on 24 bits", with([](DibBuilder& d) { d.compression = 3; })},
        {"JPEG compression", with([](DibBuilder& d) { d.compression = 4; })},
        {"PNG compression", with([](DibBuilder& d) { d.compression = 5; })},
        {"rows missing", with([](DibBuilder& d) { d.height = 3; })},
        {"huge", with([](DibBuilder& d) { d.width = d.height = 100000; })},
        {"only a header size", {40, 0, 0}},
    };
    for (const Case& c : cases) {
        try {
            DecodeDib(c.bytes);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const EPackageError& e) {
            EXPECT_STREQ(e.what(), kInvalidDib) << c.name;
        }
    }
    // Empty input yields an empty picture instead of throwing.
    EXPECT_TRUE(DecodeDib({}).Empty()); // empty data: an empty picture
}

TEST(Dib, EncoderRoundTripsAndPicksItsDepth) {
    Picture few = Pixels(3, 2, {1, 2, 3, 3, 2, 1});
    Picture many;
    many.width = 20;
    many.height = 15;
    for (int i = 0; i < 300; ++i)
        many.pixels.push_back(uint32_t(i * 0x010305) & 0xFFFFFF);
    for (const Picture* p : {&few, &many}) {
        const auto bytes = EncodeDib(*p);
        const Picture back = DecodeDib(bytes);
        EXPECT_EQ(back.pixels, p->pixels);
        // Byte 14 is the low byte of the bit count, after size, width, height and planes. Three
        // colours give an 8-bit palette; the gradient gives 24 bits.
        EXPECT_EQ(bytes[14], p == &few ? 8 : 24);
    }
}

TEST(Jpeg, DecodesImageMagickJpegAndRefusesDamage) {
    TempDir dir;
    const std::string im = ImageMagick();
    ASSERT_EQ(RunQuiet(im + " -size 40x30 xc:'#3366CC' -quality 95 " + (dir / "a.jpg")), 0);
    const auto jpeg = ReadFileBytes(dir / "a.jpg");
    const Picture p = DecodeJpeg(jpeg);
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 30);
    // JPEG is lossy, so each channel may be off by 3 from the flat colour.
    ExpectSamePixels(p, Pixels(40, 30, std::vector<uint32_t>(1200, 0x3366CC)), 3, "flat JPEG");

    // Stored in a package as a JPEG picture, read through the list.
    PicturePackage pkg;
    pkg.items.push_back({});
    pkg.items[0].data = JpegPictureData(jpeg);
    TPictureCollection list;
    list.LoadFromMemory(WritePicturePackage(pkg));
    EXPECT_EQ(list[0].Picture().pixels, p.pixels);

    // Truncations at 0 bytes, 2 (only the start marker), 20 and a third of the file must all
    // throw.
    for (size_t cut : {size_t(0), size_t(2), size_t(20), jpeg.size() / 3}) {
        std::vector<uint8_t> bad(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(DecodeJpeg(bad), EPackageError) << cut;
    }
    std::vector<uint8_t> noise(500, 0xFF);
    // FF D8 is the JPEG start marker; everything after it is filler bytes of 0xFF.
    noise[1] = 0xD8;
    EXPECT_THROW(DecodeJpeg(noise), EPackageError);
}

TEST(Jpeg, ARefusedSizeIsRefusedFromTheHeader) {
    TempDir dir;
    ASSERT_EQ(
        RunQuiet(ImageMagick() + " -size 64x48 plasma:fractal -seed 3 -interlace JPEG " + (dir / "p.jpg")),
        0);
    const auto jpeg = ReadFileBytes(dir / "p.jpg");
    EXPECT_EQ(DecodeJpeg(jpeg).width, 64);
    // A budget one pixel under 64 x 48 must be refused.
    EXPECT_THROW(DecodeJpeg(jpeg, 64 * 48 - 1), EPackageError); // over the caller's budget
    // The same progressive picture claiming 65500 x 65500: its coefficients
    // alone would take gigabytes.
    auto huge = jpeg;
    size_t sof = 2;
    // Each segment is FF, a marker byte and a big-endian length that counts itself, so the next
    // segment starts at sof + 2 + length. The walk stops at FF C2, the progressive frame header.
    while (sof + 9 < huge.size() && !(huge[sof] == 0xFF && huge[sof + 1] == 0xC2))
        sof += 2 + (size_t(huge[sof + 2]) << 8 | huge[sof + 3]);
    ASSERT_LT(sof + 9, huge.size());
    // In the frame header, height sits at offset 5 and width at 7, each big-endian. FF DC sets
    // both to 65500.
    for (size_t at : {sof + 5, sof + 7})
        huge[at] = 0xFF, huge[at + 1] = 0xDC;
    EXPECT_THROW(DecodeJpeg(huge), EPackageError);
    // Passing a budget equal to the full pixel count still refuses the picture.
    EXPECT_THROW(DecodeJpeg(huge, int64_t(65500) * 65500), EPackageError);
}

} // namespace
} // namespace vv
