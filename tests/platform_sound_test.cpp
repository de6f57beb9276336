/*
 * Exercises the sound layer: ReadWaveImage on images built by test::WaveImage, the conversions
 * from hundredths of decibels to mixer volume and pan levels, resampling of 16-bit frames, and
 * SdlSoundDevice buffers running on dummy drivers. The fuzz harness source is compiled in, so its
 * WaveImageOneInput can be driven over every cut and header byte of known images.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sdl_sound.h"
#include "platform/wave.h"
#include "support/headless_sdl.h"
#include "support/wave_image.h"

#define VV_FUZZ_SEEDS_ONLY
#include "../fuzz/wave_image.cpp"

namespace vv {
namespace {

const bool kDummy = test::UseDummyDrivers();
using test::WaveImage;

TEST(Wave, ReadsEveryPcmLayout) {
    struct Case {
        int rate, channels, bits, frames;
    } cases[] = {
        {11025, 1, 8, 100}, {22050, 2, 8, 7}, {44100, 1, 16, 50}, {48000, 2, 16, 33}, {8000, 1, 8, 0}};
    for (const Case& c : cases) {
        const auto image = WaveImage(c.rate, c.channels, c.bits, c.frames);
        const WaveSound w = ReadWaveImage(image);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.bits, c.bits);
        // Frames × channels × bits/8 gives the byte count: 33 stereo 16-bit frames give 132 bytes,
        // and zero frames give an empty block.
        EXPECT_EQ(w.samples.size(), std::size_t(c.frames * c.channels * c.bits / 8));
    }
}

TEST(Wave, SkipsOtherChunksAndCutsAnOverlongDataChunk) {
    auto image = WaveImage(22050, 2, 16, 10);
    // A padded odd-sized LIST chunk between "fmt " and "data".
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 lies just past the 12-byte RIFF header and the 24-byte fmt chunk, so the new chunk
    // sits before data. Its size of 3 is padded to 4 bytes, and the 10 stereo 16-bit frames still
    // read as 40 bytes.
    image.insert(image.begin() + 36, list.begin(), list.end());
    EXPECT_EQ(ReadWaveImage(image).samples.size(), 40u);

    // The data chunk claims more than is there, and the last frame is cut short.
    auto truncated = WaveImage(22050, 2, 16, 10);
    // Dropping 3 bytes leaves 37 data bytes, and only whole 4-byte frames are kept, giving 36. The
    // samples must also end inside the image.
    truncated.resize(truncated.size() - 3);
    const WaveSound w = ReadWaveImage(truncated);
    EXPECT_EQ(w.samples.size(), 36u);
    EXPECT_LE(w.samples.data() + w.samples.size(), truncated.data() + truncated.size());
}

TEST(Wave, RejectsWhatIsNotPlainPcm) {
    auto noData = WaveImage(8000, 1, 8, 10);
    noData.resize(36);
    auto shortFmt = WaveImage(8000, 1, 8, 10);
    shortFmt.resize(30);
    auto hugeChunk = WaveImage(8000, 1, 8, 10);
    // Bytes 16 to 19 hold the fmt chunk's size, here set to its largest value.
    hugeChunk[16] = 0xFF, hugeChunk[17] = 0xFF, hugeChunk[18] = 0xFF, hugeChunk[19] = 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", std::vector<uint8_t>(64, 'x')},
        {"compressed", WaveImage(8000, 1, 8, 10, 2)},
        {"24 bits", WaveImage(8000, 1, 24, 10)},
        {"three channels", WaveImage(8000, 3, 16, 10)},
        {"zero rate", WaveImage(0, 1, 8, 10)},
        {"no data chunk", noData},
        {"format chunk cut short", shortFmt},
        {"format chunk larger than the file", hugeChunk},
    };
    for (const Case& c : cases)
        EXPECT_THROW(ReadWaveImage(c.image), std::runtime_error) << c.what;
}

TEST(Wave, DamagedImagesAreRejectedOrReadInsideTheirBounds) {
    // Nothing is asserted here beyond what WaveImageOneInput itself does with each input.
    for (const auto& image : {WaveImage(22050, 2, 16, 40), WaveImage(8000, 1, 8, 9)}) {
        // Every cut of the image, and every byte of its headers altered.
        for (std::size_t n = 0; n <= image.size(); ++n)
            fuzz::WaveImageOneInput(image.data(), n);
        for (std::size_t at = 0; at < 44; ++at) {
            for (uint8_t value : {uint8_t(0), uint8_t(1), uint8_t(0x7F), uint8_t(0xFF)}) {
                auto damaged = image;
                damaged[at] = value;
                fuzz::WaveImageOneInput(damaged.data(), damaged.size());
            }
        }
    }
}

// The table follows 128·10^(dB/20) rounded, with gains above zero held at 128: -600 gives 64.15 →
// 64, -800 gives 50.96 → 51, -2000 gives 12.8 → 13, and -10000 or lower gives 0.
TEST(SoundVolume, HundredthsOfDecibelsToMixerVolume) {
    struct Case {
        int db, volume;
    } cases[] = {{0, 128}, {500, 128}, {-600, 64}, {-800, 51}, {-2000, 13}, {-10000, 0}, {-20000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MixerVolume(c.db), c.volume) << c.db;
}

// A negative position lowers the right level and a positive one the left, on a 255 scale: -600
// gives 255·10^(-0.3) ≈ 127.8 → 128, and -2000 gives 25.5 → 26. The near side stays at 255, and
// ±10000 or beyond silences the far side.
TEST(SoundPan, PositionTakesDecibelsOffTheFarSide) {
    struct Case {
        int pan;
        PanLevels levels;
    } cases[] = {{0, {255, 255}},   {-600, {255, 128}}, {600, {128, 255}}, {-2000, {255, 26}},
                 {10000, {0, 255}}, {-10000, {255, 0}}, {30000, {0, 255}}};
    for (const Case& c : cases)
        EXPECT_EQ(MixerPan(c.pan), c.levels) << c.pan;
}

TEST(SoundFrequency, ResamplingChangesTheLengthAndKeepsTheShape) {
    // A stereo ramp: left rises, right falls.
    std::vector<uint8_t> ramp;
    for (int16_t i = 0; i < 100; ++i)
        for (int16_t v : {int16_t(i * 100), int16_t(-i * 100)})
            ramp.insert(ramp.end(), {uint8_t(v & 0xFF), uint8_t(uint16_t(v) >> 8)});
    auto at = [](const std::vector<uint8_t>& s, std::size_t frame, int channel) {
        const std::size_t i = frame * 4 + std::size_t(channel) * 2;
        return int16_t(s[i] | s[i + 1] << 8);
    };
    // At ratio 2, output frame n reads source frame 2n, so frame 10 holds frame 20's values, 2000
    // and -2000.
    const auto faster = ResampleS16(ramp, 2, 2.0); // twice the frequency: half as long
    ASSERT_EQ(faster.size(), ramp.size() / 2);
    EXPECT_EQ(at(faster, 10, 0), 2000);
    EXPECT_EQ(at(faster, 10, 1), -2000);
    const auto slower = ResampleS16(ramp, 2, 0.5);
    ASSERT_EQ(slower.size(), ramp.size() * 2);
    // At ratio 0.5, frame 21 falls at source 10.5, halfway between 1000 and 1100. Frame 199 falls
    // past the last source frame and gives its value, -9900.
    EXPECT_EQ(at(slower, 21, 0), 1050); // between two recorded samples
    EXPECT_EQ(at(slower, 199, 1), -9900);
    EXPECT_TRUE(ResampleS16({}, 2, 1.5).empty());
    EXPECT_TRUE(ResampleS16(ramp, 2, 0).empty());
    EXPECT_EQ(ResampleS16(std::vector<uint8_t>(3, 0), 2, 1).size(), 0u); // not one whole frame
}

TEST(SoundDevice, BuffersPlayStopAndOverlapAsCopies) {
    SdlSoundDevice device;
    ASSERT_TRUE(device.Ok());
    auto buffer = device.CreateBuffer(WaveImage(22050, 1, 8, 22050));
    ASSERT_TRUE(buffer);
    EXPECT_FALSE(buffer->Playing());
    buffer->Play(false);
    EXPECT_TRUE(buffer->Playing());
    // The duplicate plays and stops on its own, and outlives the buffer it was copied from.
    auto copy = buffer->Duplicate();
    copy->SetVolume(-800);
    copy->SetFrequency(11025); // twice the recorded rate, off to the left
    copy->SetPan(-3000);
    copy->Play(true);
    EXPECT_TRUE(buffer->Playing());
    EXPECT_TRUE(copy->Playing());
    buffer->Stop();
    EXPECT_FALSE(buffer->Playing());
    EXPECT_TRUE(copy->Playing()); // stopping one leaves the other alone
    buffer.reset();
    EXPECT_TRUE(copy->Playing());
    copy->Stop();
    EXPECT_FALSE(copy->Playing());

    auto stereo = device.CreateBuffer(WaveImage(48000, 2, 16, 100));
    ASSERT_TRUE(stereo);
    auto empty = device.CreateBuffer(WaveImage(8000, 1, 8, 0));
    ASSERT_TRUE(empty);
    empty->Play(false);
    EXPECT_FALSE(empty->Playing());
    EXPECT_THROW(device.CreateBuffer(WaveImage(8000, 1, 24, 10)), std::runtime_error);
}

TEST(SoundDevice, SeveralInstancesShareTheDevice) {
    auto first = std::make_unique<SdlSoundDevice>();
    SdlSoundDevice second;
    ASSERT_TRUE(first->Ok());
    auto sound = second.CreateBuffer(WaveImage(11025, 1, 8, 11025));
    // Destroying one device instance leaves the other instance and its buffers working.
    first.reset(); // the other instance's sounds keep working
    ASSERT_TRUE(second.Ok());
    sound->Play(false);
    EXPECT_TRUE(sound->Playing());
}

} // namespace
} // namespace vv
