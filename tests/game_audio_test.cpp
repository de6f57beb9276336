// The generated sound effects and music: valid files, clean edges, matched
// levels, and modules that independent players load, play and loop.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "sprites/package.h"
#include "sprites/wave_format.h"
#include "sprites/wave_list.h"

namespace vv {
namespace {

namespace fs = std::filesystem;

// The effect names each test expects, both as .wav files in the generator's output and as items in
// the sound package. The manifest and package counts are compared with this list's size.
const char* const kEffects[] = {"Beep", "Ham1", "Ham2", "Ham3", "Die", "Big", "Aaaa", "Over", "Level"};

// A missing or unreadable file yields an empty vector, which the callers check.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian reads with no bounds check; the caller must make sure at + 4 (or at + 2) is within
// the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

struct Wave {
    // The other fields are meaningful only while error is empty.
    std::string error; // empty when the file is a valid 16-bit mono PCM wave
    int rate = 0;
    std::vector<int16_t> pcm;
};

Wave Bad(const std::string& why) {
    Wave w;
    w.error = why;
    return w;
}

// Walks the RIFF chunks the way a strict reader would.
Wave ReadWave(const std::vector<uint8_t>& b) {
    Wave w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return Bad("not a RIFF WAVE file");
    if (U32(b, 4) != b.size() - 8) return Bad("RIFF size does not match the file");
    bool haveFormat = false;
    // The condition leaves room for each chunk's 8-byte header; fewer than 8 trailing bytes are
    // ignored.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const uint32_t size = U32(b, at + 4);
        if (at + 8 + size > b.size()) return Bad("chunk " + id + " runs past the end");
        if (id == "fmt ") {
            if (size < 16) return Bad("short format chunk");
            if (U16(b, at + 8) != 1) return Bad("not PCM");
            if (U16(b, at + 10) != 1) return Bad("not mono");
            w.rate = int(U32(b, at + 12));
            // The fields sit at offsets from the chunk body: +0 format, +2 channels, +4 rate, +8
            // byte rate, +12 block size, +14 bits. For 16-bit mono the block must be 2 and the
            // byte rate rate * 2, e.g. 44100 for 22050 Hz.
            if (U16(b, at + 22) != 16 || U16(b, at + 20) != 2 || U32(b, at + 16) != uint32_t(w.rate) * 2)
                return Bad("not 16-bit or inconsistent block size");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return Bad("data before format");
            if (size % 2) return Bad("odd data size");
            // Samples are signed 16-bit little-endian, reinterpreted from the unsigned read.
            for (size_t i = 0; i < size; i += 2)
                w.pcm.push_back(int16_t(U16(b, at + 8 + i)));
        }
        // Odd-sized chunks are followed by one pad byte, so a 5-byte chunk advances at by 8 + 5 +
        // 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (w.pcm.empty()) return Bad("no data");
    return w;
}

double Db(double linear) {
    // The floor of 1e-9 turns pure silence into -180 dB instead of minus infinity.
    return 20 * std::log10(std::max(linear, 1e-9));
}

// A running sum of squares over a window of rate / 20 samples: 1102 at 22050 Hz, 2205 at 44100.
// The largest window's RMS is returned relative to full scale 32768. A sound shorter than the
// window divides by its own length.
double LoudestRmsDb(const std::vector<int16_t>& pcm, int rate) {
    const size_t n = size_t(rate / 20); // 50 ms
    double sum = 0, best = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        sum += double(pcm[i]) * pcm[i];
        if (i >= n) sum -= double(pcm[i - n]) * pcm[i - n];
        best = std::max(best, sum);
    }
    return Db(std::sqrt(best / double(std::min(n, pcm.size()))) / 32768.0);
}

// Runs the generator once into a scratch folder; every test reads that output.
class SoundgenOutput : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id in the folder name keeps parallel runs apart; remove_all clears anything
        // left from an earlier run with the same id.
        dir_ = new fs::path(fs::temp_directory_path() / ("vv_soundgen_" + std::to_string(::getpid())));
        fs::remove_all(*dir_);
        const std::string cmd = std::string("\"") + VV_TOOLS_DIR + "/soundgen\" \"" + dir_->string() + "\"";
        // Any nonzero result from std::system counts as failure, including a shell that could not
        // run the command.
        status_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
    }
    void SetUp() override { ASSERT_EQ(status_, 0) << "soundgen failed"; }
    static fs::path Out(const std::string& name) { return *dir_ / name; }

  private:
    // Heap-held so the path lives from SetUpTestSuite to TearDownTestSuite, which deletes it.
    static inline fs::path* dir_ = nullptr;
    static inline int status_ = -1;
};

TEST_F(SoundgenOutput, EffectsAreCleanMatchedWaves) {
    std::map<std::string, double> loudness;
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        const Wave w = ReadWave(ReadFile(Out(std::string(name) + ".wav")));
        ASSERT_EQ(w.error, "");
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;
        // Length in seconds; the frame count divided by the sample rate.
        const double seconds = double(w.pcm.size()) / w.rate;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 3.0);

        int peak = 0;
        for (int16_t v : w.pcm)
            peak = std::max(peak, std::abs(int(v)));
        // Peak limits: -0.5 dB is about 30935 of 32768, and -12 dB about 8231.
        EXPECT_LT(Db(peak / 32768.0), -0.5) << "clipped or at the edge of clipping";
        EXPECT_GT(Db(peak / 32768.0), -12.0) << "far too quiet";

        // No click when a sound starts or is cut: both ends ramp from and to silence
        // (a quarter of a millisecond in, a sharp attack is still only rising).
        EXPECT_LE(std::abs(int(w.pcm.front())), 64);
        EXPECT_LE(std::abs(int(w.pcm.back())), 64);
        auto edgePeakDb = [&](size_t frames, bool atEnd) {
            double p = 0;
            for (size_t i = 0; i < frames; ++i)
                p = std::max(p, std::fabs(double(w.pcm[atEnd ? w.pcm.size() - 1 - i : i])));
            return Db(p / 32768.0);
        };
        // rate / 4000 is a quarter millisecond (5 frames at 22050 Hz, 11 at 44100). The end window
        // is a full millisecond (22 or 44 frames) and must be quieter.
        EXPECT_LT(edgePeakDb(size_t(w.rate / 4000), false), -24.0) << "starts with a jump";
        EXPECT_LT(edgePeakDb(size_t(w.rate / 1000), true), -30.0) << "ends with a jump";
        loudness[name] = LoudestRmsDb(w.pcm, w.rate);
    }
    // Levels matched: no effect drowns the others or gets lost under them.
    std::vector<double> levels;
    for (auto& [name, db] : loudness)
        levels.push_back(db);
    std::sort(levels.begin(), levels.end());
    // With nine effects, index 4 of the sorted levels is the true middle. Each effect must then
    // lie within 4 dB of it.
    const double median = levels[levels.size() / 2];
    for (auto& [name, db] : loudness)
        EXPECT_NEAR(db, median, 4.0) << name;
}

TEST_F(SoundgenOutput, ManifestListsEveryEffectWithItsFile) {
    // If the manifest cannot be opened, no lines are read and the count check below fails.
    std::ifstream in(Out("GSnd.manifest"));
    std::map<std::string, std::string> files;
    std::string kind, name, file, line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ASSERT_TRUE(fields >> kind >> name >> file) << line;
        EXPECT_EQ(kind, "sound");
        // The path is checked as written, so relative paths resolve against the test's working
        // directory.
        EXPECT_TRUE(fs::exists(file)) << file;
        files[name] = file;
    }
    // A repeated name overwrites its earlier entry, so this count catches repeated names as well
    // as missing ones.
    EXPECT_EQ(files.size(), std::size(kEffects));
    for (const char* n : kEffects)
        EXPECT_TRUE(files.count(n)) << n;
}

TEST_F(SoundgenOutput, BuildLaidTheSameModulesIntoTheGameFolder) {
    // Deterministic generation: what the build installed is what the sources make now.
    for (const char* name : {"1.xm", "2.xm"}) {
        const auto fresh = ReadFile(Out(name));
        ASSERT_FALSE(fresh.empty()) << name;
        // The installed copy must match the fresh output byte for byte.
        EXPECT_EQ(fresh, ReadFile(fs::path(VV_GAME_DIR) / "Sound" / name)) << name;
    }
}

TEST_F(SoundgenOutput, SoundPackageHoldsEveryEffectAsGenerated) {
    const fs::path path = fs::path(VV_GAME_DIR) / "Sound" / "GSnd.dxg";
    TDXWaveList list;
    // Loads the installed package, not the one in the scratch folder, and requires one item per
    // effect.
    ASSERT_NO_THROW(list.Items.LoadFromFile(path.string()));
    EXPECT_EQ(list.Items.Count(), int(std::size(kEffects)));
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        TWaveCollectionItem* item = list.Items.FindOrNull(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Name(), name);
        EXPECT_FALSE(item->Looped);
        const WaveInfo info = vv::ParseWave(item->Wave);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.bitsPerSample, 16);
        // The package carries exactly the sound the generator made.
        EXPECT_EQ(item->Wave, ReadFile(Out(std::string(name) + ".wav")));
    }
    // The game asks for some names in other cases; lookup ignores case.
    EXPECT_NE(list.Items.FindOrNull("beep"), nullptr);
    EXPECT_NE(list.Items.FindOrNull("AAAA"), nullptr);
}

// Seconds of the quietest one-second window, from `from` on, and its level.
std::pair<double, double> QuietestSecond(const std::vector<int16_t>& mono, int rate, double from) {
    double worst = 1e9, at = 0;
    for (size_t start = size_t(from * rate); start + size_t(rate) <= mono.size(); start += size_t(rate / 4)) {
        double sum = 0;
        for (size_t i = start; i < start + size_t(rate); ++i)
            sum += double(mono[i]) * mono[i];
        const double db = Db(std::sqrt(sum / rate) / 32768.0);
        if (db < worst) {
            worst = db;
            at = double(start) / rate;
        }
    }
    return {at, worst};
}

class MusicModule : public testing::TestWithParam<const char*> {
  protected:
    // The parameter is the module file name under the game's Sound folder.
    fs::path Path() const { return fs::path(VV_GAME_DIR) / "Sound" / GetParam(); }
};

TEST_P(MusicModule, LibxmpPlaysAMinuteAndLoopsBackWithoutAGap) {
    const auto bytes = ReadFile(Path());
    ASSERT_FALSE(bytes.empty()) << Path();
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())), 0);
    xmp_module_info info{};
    xmp_get_module_info(ctx, &info);
    ASSERT_GE(info.num_sequences, 1);
    // The first sequence's duration is in milliseconds.
    const double seconds = info.seq_data[0].duration / 1000.0;
    EXPECT_GE(seconds, 60.0) << "too short before it loops";
    // rst is the restart position in the order list; it must be past the first entry and inside
    // len.
    EXPECT_GT(info.mod->rst, 0) << "the introduction should not be repeated";
    EXPECT_LT(info.mod->rst, info.mod->len);

    // Play through the end and on into the second pass.
    const int rate = 22050;
    // The buffer holds 2048 interleaved stereo 16-bit frames; the size passed is in bytes, twice
    // the element count. Playing runs to 15 s past the module's length.
    ASSERT_EQ(xmp_start_player(ctx, rate, 0), 0);
    std::vector<int16_t> mono;
    std::vector<int16_t> buffer(2048 * 2);
    int clipped = 0;
    while (mono.size() < size_t((seconds + 15) * rate)) {
        ASSERT_EQ(xmp_play_buffer(ctx, buffer.data(), int(buffer.size() * 2), 0), 0);
        for (size_t i = 0; i < buffer.size(); i += 2) {
            // A frame counts as clipped when either channel reaches full scale.
            clipped += std::abs(int(buffer[i])) >= 32767 || std::abs(int(buffer[i + 1])) >= 32767;
            // The two channels are averaged into one mono sample.
            mono.push_back(int16_t((int(buffer[i]) + buffer[i + 1]) / 2));
        }
    }
    xmp_frame_info frame{};
    xmp_get_frame_info(ctx, &frame);
    // One loop completed, and the position is back inside the looped part.
    EXPECT_EQ(frame.loop_count, 1);
    EXPECT_GE(frame.pos, info.mod->rst) << "did not continue from the restart position";
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);

    EXPECT_EQ(clipped, 0);
    // The search starts at 2 s to skip the opening.
    const auto [at, level] = QuietestSecond(mono, rate, 2.0);
    EXPECT_GT(level, -40.0) << "near silence at " << at << " s (the loop point is at " << seconds << " s)";
}

// Reads the command's whole standard output. It returns an empty string if popen fails and ignores
// the exit status.
std::string Capture(const std::string& cmd) {
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

TEST_P(MusicModule, OpenmptPlaysAMinuteAndLoopsBackWithoutAGap) {
    // An independent player, driven through its command line.
    const std::string info = Capture("openmpt123 --info \"" + Path().string() + "\" 2>&1");
    ASSERT_NE(info.find("xm"), std::string::npos) << info;
    // "Duration...: " is 13 characters, so the offset lands on the minutes:seconds value.
    const size_t d = info.find("Duration...: ");
    ASSERT_NE(d, std::string::npos) << info;
    int minutes = 0;
    double secs = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + d + 13, "%d:%lf", &minutes, &secs), 2);
    const double seconds = minutes * 60 + secs;
    EXPECT_GE(seconds, 60.0);

    const int rate = 22050;
    // Raw signed 16-bit mono samples in the machine's byte order; --repeat 1 plays the module
    // through a second time.
    const std::string raw =
        Capture("openmpt123 --batch --stdout --no-float --channels 1 --samplerate 22050 --repeat 1 \"" +
                Path().string() + "\" 2>/dev/null");
    // An odd trailing byte is dropped.
    std::vector<int16_t> mono(raw.size() / 2);
    std::copy(raw.begin(), raw.begin() + long(mono.size() * 2), reinterpret_cast<char*>(mono.data()));
    ASSERT_GT(double(mono.size()) / rate, seconds + 10) << "did not play on past the loop point";
    int clipped = 0;
    for (int16_t v : mono)
        clipped += std::abs(int(v)) >= 32767;
    EXPECT_EQ(clipped, 0);
    // The last second may hold the player's own fade-out.
    mono.resize(mono.size() - size_t(rate));
    const auto [at, level] = QuietestSecond(mono, rate, 2.0);
    EXPECT_GT(level, -40.0) << "near silence at " << at << " s (the loop point is at " << seconds << " s)";
}

INSTANTIATE_TEST_SUITE_P(GameMusic, MusicModule, testing::Values("1.xm", "2.xm"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             // The test names read Menu for 1.xm and Game for 2.xm.
                             return std::string(p.param[0] == '1' ? "Menu" : "Game");
                         });

} // namespace
} // namespace vv
