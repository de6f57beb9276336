/*
 * Tests the WAVE header parser and the wave list that plays package sounds through a fake sound
 * device. Wave builds a RIFF image, and ParseWave is checked on good, truncated and refused
 * images. The fixture loads a package of three sounds into a TDXWaveList, then clears the device's
 * event log. Each test therefore compares only the events its own calls cause: duplicates, stops,
 * volume changes and plays, each naming a buffer id.
 */
#include <gtest/gtest.h>

#include "sprites/byte_io.h"
#include "sprites/errors.h"
#include "sprites/package.h"
#include "sprites/wave_format.h"
#include "sprites/wave_list.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

using fakes::FakeSoundDevice;

std::vector<uint8_t> Wave(int channels, int bits, int rate, size_t frames, bool extraChunk = false) {
    ByteWriter w;
    // Bytes of sample data: 100 mono 16-bit frames give 100 * 1 * 16 / 8 = 200.
    const uint32_t data = uint32_t(frames * channels * bits / 8);
    w.Chars("RIFF");
    w.U32(0); // often wrong in real files; not trusted
    w.Chars("WAVE");
    if (extraChunk) {
        w.Chars("LIST");
        // An odd size of 3 means a reader must also skip the pad byte to reach fmt.
        w.U32(3);
        w.Chars("abc");
        w.U8(0); // odd chunks are padded
    }
    w.Chars("fmt ");
    w.U32(16);
    w.U16(1);
    w.U16(uint16_t(channels));
    w.U32(uint32_t(rate));
    w.U32(uint32_t(rate * channels * bits / 8));
    w.U16(uint16_t(channels * bits / 8));
    w.U16(uint16_t(bits));
    w.Chars("data");
    w.U32(data);
    for (uint32_t i = 0; i < data; ++i)
        w.U8(uint8_t(i));
    return w.Take();
}

TEST(WaveFormat, ReadsPcmAndRefusesTheRest) {
    struct Good {
        std::vector<uint8_t> riff;
        int channels, bits, rate;
        size_t size;
    } good[] = {
        {Wave(1, 8, 11025, 100), 1, 8, 11025, 100},
        {Wave(2, 16, 44100, 10, true), 2, 16, 44100, 40},
        {Wave(1, 16, 8000, 0), 1, 16, 8000, 0},
    };
    for (const auto& g : good) {
        const WaveInfo w = ParseWave(g.riff);
        EXPECT_EQ(w.channels, g.channels);
        EXPECT_EQ(w.bitsPerSample, g.bits);
        EXPECT_EQ(w.sampleRate, g.rate);
        EXPECT_EQ(w.dataSize, g.size);
    }
    auto truncated = Wave(1, 16, 22050, 100);
    // 200 data bytes cut by 50: ParseWave reports the 150 actually present rather than the size
    // the chunk declares.
    truncated.resize(truncated.size() - 50); // the data chunk says more than is there
    EXPECT_EQ(ParseWave(truncated).dataSize, 150u);

    // Refused in order: no bytes, three channels, 24-bit samples, a rate of 0 and a header cut
    // inside WAVE.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        Wave(3, 16, 22050, 4),
        Wave(1, 24, 22050, 4),
        Wave(1, 16, 0, 4),
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'},
    };
    auto noData = Wave(1, 8, 8000, 0);
    // With no frames the data chunk is only its 8-byte header, so this drops the whole chunk.
    noData.resize(noData.size() - 8);
    bad.push_back(noData);
    auto adpcm = Wave(1, 16, 8000, 4);
    // Offset 20 is the low byte of the format tag, after the 12-byte RIFF header and the 8-byte
    // fmt chunk header; 2 replaces PCM's 1.
    adpcm[20] = 2;
    bad.push_back(adpcm);
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(ParseWave(bad[i]), EPackageError) << i;
}

struct WaveListTest : ::testing::Test {
    FakeSoundDevice device;
    TDXWaveList list{&device};

    void SetUp() override {
        SoundPackage pkg;
        // The fields after the image are the loop flag and, as the tests bear out, a copy limit
        // where 0 means none.
        pkg.items.push_back({"Beep", Wave(1, 8, 8000, 80), false, 2});
        pkg.items.push_back({"Loop", Wave(1, 8, 8000, 80), true, 0});
        pkg.items.push_back({"Many", Wave(1, 8, 8000, 80), false, 0});
        list.Items.LoadFromMemory(WriteSoundPackage(pkg));
        device.log->events.clear();
    }
    std::vector<std::string>& Log() { return device.log->events; }
};

TEST_F(WaveListTest, CopiesUpToTheLimitThenTheOldestAgain) {
    TWaveCollectionItem& beep = list.Items.Find("beep");
    ASSERT_TRUE(beep.Initialized());
    beep.Play();
    beep.Play();
    beep.Play(); // both copies sounding: the first one restarts
    EXPECT_EQ(beep.CopyCount(), 2);
    // Buffers 0 to 2 are the three primaries, and copies get ids from 3. Each new copy is
    // duplicated from the primary, stopped, given the volume and played.
    const std::vector<std::string> want = {
        "dup#0->3", "stop#3",     "volume#3 0", "play#3", // the primary (#0) itself never plays
        "dup#0->4", "stop#4",     "volume#4 0", "play#4", //
        "stop#3",   "volume#3 0", "play#3",
    };
    EXPECT_EQ(Log(), want);
    Log().clear();
    beep.Play(); // the oldest is now #4
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop#4", "volume#4 0", "play#4"}));
}

TEST_F(WaveListTest, IdleCopiesAreReusedAndNoLimitMeansNoLimit) {
    TWaveCollectionItem& many = list.Items.Find("Many");
    for (int i = 0; i < 5; ++i)
        many.Play();
    EXPECT_EQ(many.CopyCount(), 5);
    many.Stop();
    Log().clear();
    many.Play();
    EXPECT_EQ(many.CopyCount(), 5);
    // Many is the third item loaded, so its primary is the third buffer made and its first copy
    // has the next id.
    EXPECT_EQ(Log().back(), "play#" + std::to_string(device.made[2]->Id() + 1)); // the first copy
}

TEST_F(WaveListTest, LoopedSoundsRestartThePrimary) {
    TWaveCollectionItem& loop = list.Items.Find("Loop");
    loop.Play();
    loop.Play();
    // A looped sound is restarted on its primary, buffer 1, and never duplicated.
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop#1", "play#1 looped", "stop#1", "play#1 looped"}));
    EXPECT_EQ(loop.CopyCount(), 0);
}

TEST_F(WaveListTest, StopStopsEveryCopyAndVolumeAppliesAtOnce) {
    TWaveCollectionItem& beep = list.Items.Find("Beep");
    beep.Play();
    beep.Play();
    Log().clear();
    beep.Stop();
    // Stop reaches the primary too, although only copies of a non-looped sound play.
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop#0", "stop#3", "stop#4"}));
    Log().clear();
    beep.SetVolume(-800);
    EXPECT_EQ(Log()[0], "volume#0 -800");
    beep.Play();
    EXPECT_EQ(Log().back(), "play#3");
    // A copy gets the entry's volume just before it plays.
    EXPECT_EQ(Log()[Log().size() - 2], "volume#3 -800");
    EXPECT_EQ(beep.Volume(), -800);
}

TEST_F(WaveListTest, FrequencyAndPanGoToTheBufferThatPlays) {
    struct Case {
        const char* name;
        int32_t frequency, pan;
    } cases[] = {{"Loop", 11025, -2500},
                 {"Beep", 16000, 3000},
                 {"Beep", 0, 0},
                 {"Beep", 22050, 10000},
                 {"Many", 44100, -10000}};
    // Run in order, so Beep's three cases take a new copy, then a second one, then the oldest
    // under its limit of 2.
    for (const Case& c : cases) {
        TWaveCollectionItem& item = list.Items.Find(c.name);
        item.Frequency = c.frequency;
        item.Pan = c.pan;
        item.Play(); // a new copy, an idle one or the oldest: each takes the entry's values
        ASSERT_FALSE(device.log->played.empty());
        EXPECT_EQ(device.log->played.back().frequency, c.frequency) << c.name;
        EXPECT_EQ(device.log->played.back().pan, c.pan) << c.name;
    }
}

TEST_F(WaveListTest, LookupAndInitialisation) {
    try {
        // Find matches names regardless of case, as beep finding Beep shows, and throws EListError
        // for a missing one.
        list.Items.Find("Nope");
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Wave 'Nope' not found");
    }
    EXPECT_EQ(list.Items.Count(), 3);
    EXPECT_EQ(list.Items[1].Name(), "Loop");

    // A device that could not start: nothing plays, nothing fails.
    FakeSoundDevice silent;
    silent.ok = false;
    TDXWaveList quiet(&silent);
    SoundPackage pkg;
    pkg.items.push_back({"Beep", Wave(1, 8, 8000, 8), false, 0});
    quiet.Items.LoadFromMemory(WriteSoundPackage(pkg));
    EXPECT_FALSE(quiet.Items[0].Initialized());
    quiet.Items[0].Play();
    quiet.Items[0].Stop();
    EXPECT_TRUE(silent.log->events.empty());

    // A list made with no device loads its items but refuses to initialise them.
    TDXWaveList none;
    none.Items.LoadFromMemory(WriteSoundPackage(pkg));
    try {
        none.Items.Initialize();
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "TWaveCollection cannot be initialized");
    }
}

} // namespace
} // namespace vv
