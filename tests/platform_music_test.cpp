#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/mixer.h"

#include "platform/sdl_music.h"
#include "platform/xm_song.h"
#include "platform/xm_writer.h"
#include "support/headless_sdl.h"

#define VV_FUZZ_SEEDS_ONLY
#include "../fuzz/xm_module.cpp"

namespace vv {
namespace {

const bool kDummy = test::UseDummyDrivers();

// Two channels, one pattern that strikes one note of a looped square wave, so
// that the module sounds for as long as it plays.
std::vector<uint8_t> TinyModule() {
    xm::Module m;
    m.title = "test tune";
    m.channels = 2;
    m.order = {0};
    m.patterns.emplace_back(64, 2);
    m.patterns[0].At(0, 0) = xm::Cell{xm::kMiddleC, 1};
    xm::Sample square;
    square.name = "square";
    for (int i = 0; i < 256; ++i)
        square.pcm.push_back((i / 16) % 2 ? 15000 : -15000);
    square.loop = xm::Loop::Forward;
    square.loopLength = 256;
    xm::Instrument instrument;
    instrument.name = "square";
    instrument.samples.push_back(square);
    m.instruments.push_back(instrument);
    return xm::Write(m);
}

int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

TEST(XmSong, RendersAudibleSoundOnceStarted) {
    const auto module = TinyModule();
    auto song = XmSong::FromBytes(module);
    ASSERT_TRUE(song);
    std::vector<int16_t> buffer(44100); // a quarter of a second of stereo
    song->Render(buffer);
    EXPECT_EQ(Peak(buffer), 0);
    ASSERT_TRUE(song->Start(44100));
    song->Render(buffer);
    EXPECT_GT(Peak(buffer), 1000);
    // The song loops: a minute later it still sounds.
    for (int i = 0; i < 240; ++i)
        song->Render(buffer);
    EXPECT_GT(Peak(buffer), 1000);
    song->End();
    song->Render(buffer);
    EXPECT_EQ(Peak(buffer), 0);
}

TEST(XmSong, RejectsWhatIsNotAnXmModule) {
    auto module = TinyModule();
    auto headerOnly = module;
    headerOnly.resize(80);
    auto noMagic = module;
    noMagic[0] = 'e';
    auto badHeaderSize = module;
    badHeaderSize[60] = 0xFF, badHeaderSize[61] = 0xFF, badHeaderSize[62] = 0xFF, badHeaderSize[63] = 0x7F;
    // A ProTracker module: the player reads it, the game does not want it.
    std::vector<uint8_t> mod(1084 + 1024, 0);
    std::memcpy(mod.data() + 1080, "M.K.", 4);
    mod[950] = 1;
    for (const auto& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(17, 'x'), headerOnly, noMagic, badHeaderSize, mod})
        EXPECT_FALSE(XmSong::FromBytes(bytes)) << bytes.size();
}

TEST(XmSong, DamagedModulesAreRejectedOrPlaySafely) {
    const auto module = TinyModule();
    for (std::size_t n = 0; n <= module.size(); n += 5)
        fuzz::XmModuleOneInput(module.data(), n);
    // Header fields altered: sizes, counts, speed and tempo.
    for (std::size_t at = 58; at < 80; ++at) {
        for (uint8_t value : {uint8_t(0), uint8_t(0xFF)}) {
            auto damaged = module;
            damaged[at] = value;
            fuzz::XmModuleOneInput(damaged.data(), damaged.size());
        }
    }
}

// A damaged module whose player ticks yield no sound at all: asked to fill a
// buffer, libxmp's own buffer call would tick for ever on the sound thread.
const std::vector<uint8_t> kSilentTicks = {
    0x45, 0x78, 0x74, 0x65, 0x6E, 0x64, 0x65, 0x64, 0x20, 0x4D, 0x6F, 0x64, 0x75, 0x6C, 0x65,
    0x3A, 0x20, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x60,
    0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0xD2, 0x06, 0x06, 0x06, 0x06,
    0x06, 0x60, 0x4C, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x18, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x35, 0x00, 0x8C, 0x00, 0x00, 0x00, 0x06, 0xD3};

TEST(XmSong, NoModuleMakesRenderingEndless) {
    ASSERT_EQ(kSilentTicks.size(), 86u);
    fuzz::XmModuleOneInput(kSilentTicks.data(), kSilentTicks.size()); // returns, whatever it decides
    // The same damage on a module that otherwise plays: no channels at all.
    auto noChannels = TinyModule();
    noChannels[68] = 0, noChannels[69] = 0;
    fuzz::XmModuleOneInput(noChannels.data(), noChannels.size());
    if (auto song = XmSong::FromBytes(kSilentTicks)) {
        ASSERT_TRUE(song->Start(44100));
        std::vector<int16_t> buffer(2 * 1024);
        song->Render(buffer);
        EXPECT_EQ(Peak(buffer), 0);
    }
}

TEST(MusicPlayer, PlaysTheGamesOwnModules) {
    SdlMusic music;
    for (const char* name : {"1.xm", "2.xm"}) {
        const std::string path = std::string(VV_GAME_DIR) + "/Sound/" + name;
        EXPECT_NE(music.SongLoadFromFile(path), 0u) << name;
        auto song = XmSong::Load(path);
        ASSERT_TRUE(song) << name;
        ASSERT_TRUE(song->Start(44100));
        std::vector<int16_t> buffer(2 * 44100); // a second at a time, for four seconds
        int peak = 0;
        for (int i = 0; i < 4; ++i) {
            song->Render(buffer);
            peak = std::max(peak, Peak(buffer));
        }
        EXPECT_GT(peak, 1000) << name;
    }
}

struct MusicTest : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vv_music_" + std::to_string(getpid()));
    SdlMusic music;
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return (dir / name).string();
    }
};

TEST_F(MusicTest, LoadFailuresGiveHandleZero) {
    EXPECT_EQ(music.SongLoadFromFile((dir / "missing.xm").string()), 0u);
    EXPECT_EQ(music.SongLoadFromFile(dir.string()), 0u); // a folder
    EXPECT_EQ(music.SongLoadFromFile(Write("text.xm", {'h', 'e', 'l', 'l', 'o'})), 0u);
    auto cut = TinyModule();
    cut.resize(cut.size() / 2);
    EXPECT_EQ(music.SongLoadFromFile(Write("cut.xm", cut)), 0u);
    EXPECT_EQ(music.SongLoadFromFile(""), 0u);
}

TEST_F(MusicTest, PlayReplacesStopSilencesAndPlayRestarts) {
    const std::string path = Write("1.xm", TinyModule());
    const uint32_t menu = music.SongLoadFromFile(path);
    const uint32_t game = music.SongLoadFromFile(path);
    ASSERT_NE(menu, 0u);
    ASSERT_NE(game, 0u);
    EXPECT_NE(menu, game);
    EXPECT_EQ(music.Playing(), 0u);
    music.SongPlay(menu);
    EXPECT_EQ(music.Playing(), menu);
    music.SongPlay(game); // no stop in between: the new song takes over
    EXPECT_EQ(music.Playing(), game);
    music.SongStop(menu); // not playing: nothing changes
    EXPECT_EQ(music.Playing(), game);
    music.SongStop(game);
    EXPECT_EQ(music.Playing(), 0u);
    music.SongPlay(game);
    EXPECT_EQ(music.Playing(), game);
    music.SongPlay(0);
    music.SongPlay(99);
    EXPECT_EQ(music.Playing(), game);
}

TEST_F(MusicTest, TheGameNeverWaitsForTheSoundThread) {
    const std::string path = Write("1.xm", TinyModule());
    // The sound thread holds its lock for as long as it renders; here it holds
    // it until every call of the game has returned.
    std::promise<void> held, done;
    std::thread device([&] {
        std::lock_guard lock(MixerLease::MusicLock());
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    const uint32_t song = music.SongLoadFromFile(path);
    music.SongPlay(song);
    EXPECT_EQ(music.Playing(), song);
    music.SongStop(song);
    EXPECT_EQ(music.Playing(), 0u);
    music.SongPlay(song);
    done.set_value();
    device.join();
    EXPECT_EQ(music.Playing(), song);
}

} // namespace
} // namespace vv
