/*
 * Runs the packtool command-line program end to end against real image and sound files and checks
 * its pack, list and extract commands and its error reporting. The fixture uses ImageMagick to
 * draw a PNG with transparent areas, a BMP and a JPEG, and writes two PCM wave files with
 * different formats. Each test writes a text manifest, calls the tool through the shell, and
 * compares its standard output, standard error and exit status. Packages it writes are also loaded
 * with the game's own collection readers, so tool and game are checked against each other.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>

#include "platform/cp1251.h"
#include "sprites/byte_io.h"
#include "sprites/image_files.h"
#include "sprites/package.h"
#include "sprites/picture_list.h"
#include "sprites/wave_list.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

using fakes::ImageMagick;
using fakes::RunQuiet;
using fakes::TempDir;

// Outcome of one packtool run; status stays -1 when the process did not exit normally, for example
// when a signal ended it.
struct Result {
    int status = -1;
    std::string out, err;
};

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Both output files are overwritten by every call, so each run's text is read back here before the
// next run can replace it.
Result Packtool(const TempDir& dir, const std::string& args) {
    const std::string cmd = std::string(VV_TOOLS_DIR) + "/packtool " + args + " >" + (dir / "out.txt") +
                            " 2>" + (dir / "err.txt");
    Result r;
    const int raw = std::system(cmd.c_str());
    // Only a normal exit gives a real code; WEXITSTATUS is meaningless when WIFEXITED is false.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "out.txt");
    r.err = Slurp(dir / "err.txt");
    return r;
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes a minimal PCM wave file holding a tenth of a second of sound. For beep.wav, 11025 / 10 =
// 1102 frames of 1 byte make 1102 data bytes; for loop.wav, 2205 frames of 2 channels by 2 bytes
// make 8820.
void WriteWave(const std::string& path, int channels, int bits, int rate) {
    ByteWriter w;
    const uint32_t data = uint32_t(rate / 10 * channels * bits / 8);
    w.Chars("RIFF");
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // sample data.
    w.U32(36 + data);
    w.Chars("WAVEfmt ");
    w.U32(16);
    // Format tag 1 is uncompressed PCM.
    w.U16(1);
    w.U16(uint16_t(channels));
    w.U32(uint32_t(rate));
    // Byte rate and block align must agree with channels and bits, or a strict wave reader rejects
    // the header.
    w.U32(uint32_t(rate * channels * bits / 8));
    w.U16(uint16_t(channels * bits / 8));
    w.U16(uint16_t(bits));
    w.Chars("data");
    w.U32(data);
    // Varying bytes make the byte-for-byte round trip in the sound test compare real content.
    for (uint32_t i = 0; i < data; ++i)
        w.U8(uint8_t(i * 7));
    WriteFileBytes(path, w.Data());
}

// Each test gets a fresh temporary directory holding the same five source files.
struct PacktoolTest : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        const std::string im = ImageMagick();
        // Left half opaque red, right top blue, the rest see-through.
        ASSERT_EQ(RunQuiet(im +
                           " -size 100x50 xc:none -fill red -draw 'rectangle 0,0 49,49' -fill blue -draw "
                           "'rectangle 50,0 99,24' " +
                           (dir / "strip.png")),
                  0);
        ASSERT_EQ(
            RunQuiet(im + " -size 30x20 plasma:fractal -seed 5 -type TrueColor BMP3:" + (dir / "plasma.bmp")),
            0);
        ASSERT_EQ(RunQuiet(im + " -size 64x48 gradient:yellow-navy -quality 90 " + (dir / "sky.jpg")), 0);
        std::filesystem::create_directory(dir / "snd");
        WriteWave(dir / "snd/beep.wav", 1, 8, 11025);
        WriteWave(dir / "snd/loop.wav", 2, 16, 22050);
    }
};

TEST_F(PacktoolTest, PacksListsAndExtractsPictures) {
    // Covers comment lines, blank lines, a trailing comment, a Cyrillic name and options left at
    // their defaults.
    Write(dir / "pics.txt",
          "# menu pictures\n"
          "\n"
          "picture Strip strip.png PatternWidth=50 PatternHeight=25 TransparentColor=0xFF00FF\n"
          "picture Плазма plasma.bmp Transparent=0 SystemMemory=1   # trailing comment\n"
          "picture Sky sky.jpg SkipWidth=2 SkipHeight=3 PatternWidth=20 PatternHeight=10\n");
    Result r = Packtool(dir, "pack " + (dir / "pics.txt") + " " + (dir / "p.dxg"));
    ASSERT_EQ(r.status, 0) << r.err;

    r = Packtool(dir, "list " + (dir / "p.dxg"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Columns are index, name, width, height, pattern size, skip, SystemMemory, Transparent,
    // transparent colour and the pattern count. For Sky, (64+2)/22 = 3 columns by (48+3)/13 = 3
    // rows gives 9; without a pattern size the whole picture counts as 1.
    EXPECT_EQ(r.out, "0\tStrip\t100\t50\t50\t25\t0\t0\t0\t1\t0xFF00FF\t4\n"
                     "1\tПлазма\t30\t20\t0\t0\t0\t0\t1\t0\t0x000000\t1\n"
                     "2\tSky\t64\t48\t20\t10\t2\t3\t0\t1\t0x000000\t9\n");

    // The game's reader sees the same entries.
    TPictureCollection list;
    list.LoadFromFile(dir / "p.dxg");
    ASSERT_EQ(list.Count(), 3);
    // The manifest is UTF-8 but stored names are CP1251, and lookup ignores case.
    EXPECT_EQ(list.Find(Utf8ToCp1251("плазма")).Transparent, false);
    EXPECT_EQ(list.Find("strip").TransparentColor(), 0xFF00FFu);

    // Extracted files are named index-name with a .png extension, the name turned back into UTF-8.
    r = Packtool(dir, "extract " + (dir / "p.dxg") + " " + (dir / "x"));
    ASSERT_EQ(r.status, 0) << r.err;
    // See-through PNG pixels took the transparent colour; the BMP and JPEG
    // come back exactly as the game decodes them.
    const Picture strip = DecodePng(ReadFileBytes(dir / "x/0-Strip.png"));
    EXPECT_EQ(strip.At(0, 0), 0xFF0000u);
    EXPECT_EQ(strip.At(60, 5), 0x0000FFu);
    EXPECT_EQ(strip.At(60, 40), 0xFF00FFu);
    EXPECT_EQ(DecodePng(ReadFileBytes(dir / "x/1-Плазма.png")).pixels, list[1].Picture().pixels);
    EXPECT_EQ(DecodePng(ReadFileBytes(dir / "x/2-Sky.png")).pixels, list[2].Picture().pixels);
    // The JPEG is kept in the package as JPEG data, not converted to a bitmap.
    EXPECT_EQ(PictureKind(ReadPicturePackage(ReadFileBytes(dir / "p.dxg")).items[2].data), "TJPEGImage");
}

TEST_F(PacktoolTest, PacksListsAndExtractsSounds) {
    Write(dir / "snd.txt", "sound Beep snd/beep.wav MaxPlayingCount=3\nsound Loop snd/loop.wav Looped=1\n");
    Result r = Packtool(dir, "pack " + (dir / "snd.txt") + " " + (dir / "s.dxg"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = Packtool(dir, "list " + (dir / "s.dxg"));
    // Columns are index, name, Looped, MaxPlayingCount, channels, bits and sample rate.
    EXPECT_EQ(r.out, "0\tBeep\t0\t3\t1\t8\t11025\n1\tLoop\t1\t0\t2\t16\t22050\n");
    r = Packtool(dir, "extract " + (dir / "s.dxg") + " " + (dir / "x"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Extracting gives back the original wave file unchanged.
    EXPECT_EQ(ReadFileBytes(dir / "x/1-Loop.wav"), ReadFileBytes(dir / "snd/loop.wav"));
    TWaveCollection list;
    list.LoadFromFile(dir / "s.dxg");
    EXPECT_EQ(list.Find("beep").MaxPlayingCount, 3);
    EXPECT_TRUE(list.Find("LOOP").Looped);
}

TEST_F(PacktoolTest, FailsWithAClearMessage) {
    // 64 bytes with no RIFF header, to trigger the wave reader's error.
    WriteFileBytes(dir / "noise.wav", std::vector<uint8_t>(64, 'x'));
    struct Case {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"picture A missing.png\n", "Cannot open file"},
        {"picture A strip.png PatternWidth=wide\n", "not a number"},
        {"picture A strip.png Transparent=2\n", "expected 0 or 1"},
        {"picture A strip.png Colour=1\n", "unknown picture option"},
        {"picture A snd/beep.wav\n", "not a PNG, BMP or JPEG"},
        {"sound A noise.wav\n", "Wave data is invalid"},
        {"sound A snd/beep.wav MaxPlayingCount=-1\n", "must be 0 or more"},
        {"movie A strip.png\n", "unknown entry kind"},
        {"picture A\n", "expected KIND NAME FILE"},
        {"picture A strip.png\nsound B snd/beep.wav\n", "not both"},
        {"# nothing\n", "no entries"},
    };
    // Every bad manifest must fail with a nonzero status and name the problem on standard error.
    for (const auto& c : cases) {
        Write(dir / "m.txt", c.manifest);
        const Result r = Packtool(dir, "pack " + (dir / "m.txt") + " " + (dir / "o.dxg"));
        EXPECT_NE(r.status, 0) << c.manifest;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.manifest << " -> " << r.err;
    }
}

TEST_F(PacktoolTest, BadPackagesGiveTheReadersMessage) {
    Write(dir / "m.txt", "picture A strip.png\n");
    ASSERT_EQ(Packtool(dir, "pack " + (dir / "m.txt") + " " + (dir / "p.dxg")).status, 0);
    auto bytes = ReadFileBytes(dir / "p.dxg");
    // Finds the stored TDIB kind tag (end minus 1 drops the literal's terminating zero) and steps
    // past its four letters to the first byte of the bitmap data.
    auto dib = std::search(bytes.begin(), bytes.end(), std::begin("TDIB"), std::end("TDIB") - 1) + 4;
    // The first field of a bitmap info header is its own size, so 41 makes the reader reject the
    // DIB.
    dib[0] = 41; // header size
    WriteFileBytes(dir / "dib.dxg", bytes);
    // head.dxg also carries the DIB change, yet the damaged package header is reported first.
    bytes[0] = 0;
    WriteFileBytes(dir / "head.dxg", bytes);
    struct Case {
        std::string args, message;
    } cases[] = {
        {"list " + (dir / "head.dxg"), "Invalid stream format\n"},
        {"extract " + (dir / "head.dxg") + " " + (dir / "x"), "Invalid stream format\n"},
        {"list " + (dir / "dib.dxg"), "DIB is invalid\n"},
        {"list " + (dir / "strip.png"), "Invalid stream format\n"},
    };
    for (const auto& c : cases) {
        const Result r = Packtool(dir, c.args);
        // Reader errors end with status 1 and exactly the reader's message on standard error.
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.message) << c.args;
    }
    EXPECT_NE(Packtool(dir, "list " + (dir / "none.dxg")).status, 0);
    // An unknown command ends with status 2, apart from the status 1 used for bad packages.
    EXPECT_EQ(Packtool(dir, "frobnicate").status, 2);
}

} // namespace
} // namespace vv
