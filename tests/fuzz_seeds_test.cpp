// The fuzz targets, built into the test runner and fed seeds and simple
// mutations of them, so a plain build proves they compile and run.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Each target file is included with VV_FUZZ_ENTRY set to its own name, so the six entry points
// become ordinary functions of one binary that Feed can call; the #undef after each include stops
// the name carrying into the next.
#define VV_FUZZ_ENTRY FuzzPackageStream
#include "../fuzz/package_stream.cpp"
#undef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY FuzzDib
#include "../fuzz/dib.cpp"
#undef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY FuzzJpeg
#include "../fuzz/jpeg.cpp"
#undef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY FuzzWave
#include "../fuzz/wave.cpp"
#undef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY FuzzDraw
#include "../fuzz/draw.cpp"
#undef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY FuzzGameMessages
#include "../fuzz/game_messages.cpp"
#undef VV_FUZZ_ENTRY

#include "sprites/byte_io.h"
#include "sprites/package.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

using Target = int (*)(const uint8_t*, size_t);

// The seed, every prefix at a few lengths, and each of its first bytes
// flipped in a few ways.
void Feed(Target target, const std::vector<uint8_t>& seed) {
    // The whole seed goes in first, unchanged.
    target(seed.data(), seed.size());
    // Cut lengths for prefixes; a 9-byte seed gives 0, 1, 3, 4 and 8. For an empty seed,
    // seed.size() - 1 wraps to the largest size_t and 1 exceeds the size, so the bound check below
    // drops both.
    for (size_t cut : {size_t(0), size_t(1), seed.size() / 3, seed.size() / 2, seed.size() - 1})
        if (cut <= seed.size()) target(seed.data(), cut);
    // Only the first 160 bytes are mutated, which caps a seed at 640 mutated runs however long it
    // is.
    const size_t flips = std::min<size_t>(seed.size(), 160);
    for (size_t i = 0; i < flips; ++i) {
        // Four replacements per byte: zero, all ones, the top bit toggled, and the byte plus one
        // (0xFF wraps to 0). Some may repeat the original or each other, which only repeats a run.
        for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(seed[i] ^ 0x80), uint8_t(seed[i] + 1)}) {
            // A fresh copy for every value, so each run differs from the seed in exactly one byte.
            std::vector<uint8_t> m = seed;
            m[i] = v;
            target(m.data(), m.size());
        }
    }
}

// Row-major pixels whose index is (x / 3 + y / 2) % colours, scaled by 0x3F1F0F. For pixel (7, 3)
// with 3 colours: 2 + 1 = 3, and 3 % 3 = 0. On small pictures the sum stays small, so few distinct
// values appear whatever colours is.
Picture Checker(int w, int h, int colours) {
    Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back(uint32_t(((x / 3 + y / 2) % colours) * 0x3F1F0F));
    return p;
}

// A RIFF size of 44 covers "WAVE" (4), the fmt chunk (8 + 16) and the data chunk (8 + 8), giving a
// 52-byte file. The format is PCM, 2 channels at 22050 Hz, byte rate 88200 = 22050 * 4, block 4
// and 16 bits, so the 8 data bytes are two frames.
std::vector<uint8_t> Riff() {
    ByteWriter w;
    w.Chars("RIFF");
    w.U32(44);
    w.Chars("WAVEfmt ");
    w.U32(16);
    w.U16(1);
    w.U16(2);
    w.U32(22050);
    w.U32(88200);
    w.U16(4);
    w.U16(16);
    w.Chars("data");
    w.U32(8);
    for (int i = 0; i < 8; ++i)
        w.U8(uint8_t(i));
    return w.Take();
}

// The same picture package seeds both the stream reader and the draw target. The sound package
// holds one item built from the Riff seed.
TEST(FuzzSeeds, PackageStream) {
    PicturePackage pics;
    PictureRecord a;
    a.Name = "Strip";
    a.PatternWidth = 4;
    a.PatternHeight = 3;
    a.SkipWidth = 1;
    // A 14x6 picture cut into 4x3 patterns with a gap of 1 between them.
    a.data = DibPictureData(Checker(14, 6, 3));
    pics.items.push_back(a);
    PictureRecord b;
    b.Name = "Big";
    b.SystemMemory = true;
    b.PatternWidth = 5;
    // Held in system memory, with a pattern width and no pattern height.
    b.data = DibPictureData(Checker(11, 4, 300));
    pics.items.push_back(b);
    Feed(FuzzPackageStream, WritePicturePackage(pics));
    Feed(FuzzDraw, WritePicturePackage(pics));
    SoundPackage sounds;
    sounds.items.push_back({"Beep", Riff(), true, 3});
    Feed(FuzzPackageStream, WriteSoundPackage(sounds));
}

// None of these records gets a Name, unlike the records of the PackageStream test.
TEST(FuzzSeeds, DrawWithHostileGeometry) {
    // Gaps and pattern sizes a package may hold but our tools never write.
    struct Cut {
        // The picture size, the pattern size, the gaps (SkipWidth, SkipHeight) and SystemMemory
        // for one record. The table holds zero and oversized patterns, negative gaps and gaps far
        // wider than the picture.
        int w, h, pw, ph, sw, sh;
        bool system;
    } cuts[] = {{1000, 4, 300, 0, -100, 0, false}, {40, 700, 0, 300, 0, -100, false},
                {30, 20, 50, 50, 0, 0, false},     {600, 6, 7, 3, -6, -2, false},
                {600, 6, 7, 3, -6, -2, true},      {9, 9, 1, 1, 1000, 1000, false}};
    PicturePackage pics;
    for (const Cut& c : cuts) {
        PictureRecord r;
        r.PatternWidth = c.pw;
        r.PatternHeight = c.ph;
        r.SkipWidth = c.sw;
        r.SkipHeight = c.sh;
        r.SystemMemory = c.system;
        r.data = DibPictureData(Checker(c.w, c.h, 5));
        pics.items.push_back(r);
    }
    Feed(FuzzDraw, WritePicturePackage(pics));
}

TEST(FuzzSeeds, Dib) {
    // The same 7x5 layout, encoded with 4 and then 400 as the colour count.
    Feed(FuzzDib, EncodeDib(Checker(7, 5, 4)));
    Feed(FuzzDib, EncodeDib(Checker(7, 5, 400)));
    // An RLE8 picture and a 16-bit one with bit fields.
    const std::vector<uint8_t> rle = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 0, 0,
                                      0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0,
                                      4,  5, 6, 0, 4, 1, 0, 0, 0, 2, 1, 0, 0, 3, 0, 1, 0, 0, 1, 0};
    Feed(FuzzDib, rle);
    std::vector<uint8_t> fields = {40, 0, 0, 0, 2, 0, 0, 0, 254, 255, 255, 255, 1, 0, 16, 0, 3, 0, 0, 0};
    // Zero-pads the header to 40 bytes before the three masks are appended.
    fields.resize(40, 0);
    // Each mask goes in as four little-endian bytes, so 0xF800 becomes 00 F8 00 00.
    for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
        for (int i = 0; i < 4; ++i)
            fields.push_back(uint8_t(m >> (8 * i)));
    // Eight pixel bytes after the masks: 0, 31, 62 and so on up to 217.
    for (int i = 0; i < 8; ++i)
        fields.push_back(uint8_t(i * 31));
    Feed(FuzzDib, fields);
}

// The JPEG seeds are made at run time with ImageMagick in a temporary folder. An ASSERT stops the
// test if the tool fails, before the missing file is read.
TEST(FuzzSeeds, Jpeg) {
    fakes::TempDir dir;
    ASSERT_EQ(
        fakes::RunQuiet(fakes::ImageMagick() + " -size 24x16 plasma:fractal -seed 2 " + (dir / "s.jpg")), 0);
    Feed(FuzzJpeg, ReadFileBytes(dir / "s.jpg"));
    // The second seed is a plain grey 9x9 picture with JPEG interlacing on.
    ASSERT_EQ(fakes::RunQuiet(fakes::ImageMagick() + " -size 9x9 xc:gray -interlace JPEG " + (dir / "p.jpg")),
              0);
    Feed(FuzzJpeg, ReadFileBytes(dir / "p.jpg"));
}

TEST(FuzzSeeds, Wave) {
    // The same two-frame stereo file used in the sound package above.
    Feed(FuzzWave, Riff());
}

TEST(FuzzSeeds, GameMessages) {
    const auto game = EncodeGameMessage({msg::FishSpawned, 3, 250, -4});
    std::vector<uint8_t> longest(game.begin(), game.end());
    // Padding of 0xAB takes the seed one byte past kLongestMessage, so the decoder meets input
    // longer than any record.
    longest.resize(kLongestMessage + 1, 0xAB);
    Feed(FuzzGameMessages, longest);
    // The braced list builds a vector from the encoded bytes to match Feed's parameter.
    Feed(FuzzGameMessages, {game.begin(), game.end()});
    const auto position = EncodePositionMessage({799, 580});
    Feed(FuzzGameMessages, {position.begin(), position.end()});
}

} // namespace
} // namespace vv
