#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/cp1251.h"
#include "store/settings.h"
#include "support/file_size_limit.h"
#include "support/harness.h"

namespace vv {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test::MakeTempFolder("vv-settings"); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string folder() const { return dir_.string() + "/"; }
    fs::path path() const { return dir_ / "Config.cfg"; }
    void write(const std::vector<uint8_t>& bytes) {
        std::ofstream(path(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> read() const {
        std::ifstream in(path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

uint32_t U32At(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> Image(const Settings& s) {
    const auto a = EncodeSettings(s);
    return {a.begin(), a.end()};
}

TEST_F(SettingsFile, FirstStartWritesTheDefaultsAtOnce) {
    Settings s;
    s.MusicOn = 0; // the load must overwrite whatever was there
    EXPECT_EQ(LoadSettings(s, folder()), SettingsSource::Defaults);

    const auto b = read();
    ASSERT_EQ(b.size(), 244u);
    EXPECT_EQ(b[0], 1); // music
    EXPECT_EQ(b[1], 1); // sound
    EXPECT_EQ(b[2], 0); // full screen
    EXPECT_EQ(b[3], 0); // empty add text
    EXPECT_EQ(b[14], 4);
    EXPECT_EQ(std::string(b.begin() + 15, b.begin() + 19), "GAME");
    EXPECT_EQ(b[25], 6);
    EXPECT_EQ(std::string(b.begin() + 26, b.begin() + 32), "ANONIM");
    EXPECT_EQ(b[36], 1);
    EXPECT_EQ(b[37], '5');
    EXPECT_EQ(b[240], 6);
    EXPECT_EQ(b[241] | b[242] | b[243], 0);
    const std::string carp = Utf8ToCp1251("Карп");
    for (int i = 1; i <= 10; ++i) {
        const std::size_t at = 40 + std::size_t(i - 1) * 20;
        EXPECT_EQ(b[at], 4) << i;
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(b[at + 1 + k], uint8_t(uint8_t(carp[k]) + i)) << i;
        EXPECT_EQ(U32At(b, at + 16), uint32_t((11 - i) * 100) ^ 1u) << i;
    }

    EXPECT_EQ(s.MusicOn, 1);
    EXPECT_EQ(s.HighScores[0].Name, carp);
    EXPECT_EQ(s.HighScores[0].Score, 1001u);
    EXPECT_EQ(s.HighScores[9].Score, 101u);
}

TEST_F(SettingsFile, FileLengthDecidesBetweenRecordAndDefaults) {
    Settings stored = DefaultSettings();
    stored.SoundOn = 0;
    stored.HelpPages = 9;
    stored.NetPlayerName.Assign("Vasya");
    const auto image = Image(stored);

    struct Case {
        std::size_t length;
        SettingsSource source;
    } cases[] = {{0, SettingsSource::Defaults},   {1, SettingsSource::Defaults},
                 {243, SettingsSource::Defaults}, {244, SettingsSource::File},
                 {245, SettingsSource::File},     {1000, SettingsSource::File}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.length, 0x5A);
        std::copy_n(image.begin(), std::min(c.length, image.size()), bytes.begin());
        write(bytes);
        Settings s;
        EXPECT_EQ(LoadSettings(s, folder()), c.source) << c.length;
        const bool fromFile = c.source == SettingsSource::File;
        EXPECT_EQ(s.SoundOn, fromFile ? 0 : 1) << c.length;
        EXPECT_EQ(s.HelpPages, fromFile ? 9 : 6) << c.length;
        EXPECT_EQ(s.NetPlayerName, fromFile ? "Vasya" : "ANONIM") << c.length;
        // A short file is replaced at once; a long one is left until the next save cuts it.
        EXPECT_EQ(read().size(), fromFile ? c.length : 244u) << c.length;
        SaveSettings(s, folder());
        EXPECT_EQ(read().size(), 244u) << c.length;
    }
}

TEST_F(SettingsFile, AnyRecordSurvivesALoadAndSaveByteForByte) {
    // Corrupt length bytes, junk past the lengths and in the padding: the game
    // writes back exactly what it read.
    std::vector<uint8_t> bytes(244);
    uint32_t x = 12345;
    for (auto& b : bytes)
        b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    // Keep the table in order so the sort after the load moves nothing.
    for (int i = 0; i < 10; ++i) {
        const uint32_t held = uint32_t(1000 - i) ^ 1u;
        for (int k = 0; k < 4; ++k)
            bytes[std::size_t(40 + i * 20 + 16 + k)] = uint8_t(held >> (8 * k));
    }
    bytes[40] = 255; // entry 1 claims 255 characters
    bytes[3] = 200;  // so does the add text
    write(bytes);

    Settings s;
    ASSERT_EQ(LoadSettings(s, folder()), SettingsSource::File);
    EXPECT_EQ(s.HighScores[0].Name.Length(), 15u);
    EXPECT_EQ(s.AddText.View().size(), 10u);
    SaveSettings(s, folder());
    EXPECT_EQ(read(), bytes);
}

TEST(SettingsScrambling, NameCharactersShiftByTheirEntryNumber) {
    Settings s = DefaultSettings();
    s.HighScores[9].Name.Assign(std::string(1, char(250)));
    s.HighScores[0].Name.Assign("AB");
    const auto image = EncodeSettings(s);
    EXPECT_EQ(image[40 + 9 * 20 + 1], 4); // 250 + 10 wraps to 4
    EXPECT_EQ(image[40 + 1], 'A' + 1);
    EXPECT_EQ(image[40 + 2], 'B' + 1);
    // Past the length the old name's bytes lie unshifted.
    EXPECT_EQ(image[40 + 3], uint8_t(Utf8ToCp1251("Карп")[2]));
    EXPECT_EQ(image[40 + 9 * 20], 1); // length bytes unchanged
    const Settings back = DecodeSettings(image);
    EXPECT_EQ(uint8_t(back.HighScores[9].Name[0]), 250);
    EXPECT_EQ(back.HighScores[0].Name, "AB");
    // The record in memory keeps its plain names.
    EXPECT_EQ(uint8_t(s.HighScores[9].Name[0]), 250);
}

Settings TableOf(std::initializer_list<uint32_t> plainScores) {
    Settings s = DefaultSettings();
    int i = 0;
    for (uint32_t p : plainScores) {
        s.HighScores[std::size_t(i)].Name.Assign(std::string(1, char('a' + i)));
        s.HighScores[std::size_t(i)].Score = HeldScore(p);
        ++i;
    }
    return s;
}

std::vector<uint32_t> PlainScores(const Settings& s) {
    std::vector<uint32_t> out;
    for (const auto& e : s.HighScores)
        out.push_back(PlainScore(e.Score));
    return out;
}

std::string Names(const Settings& s) {
    std::string out;
    for (const auto& e : s.HighScores)
        out += e.Name.Str();
    return out;
}

TEST(HighScoreSort, DescendingUnsignedOnThePlainScore) {
    // Held values 1 and 0 decode to 0 and 1: sorting on the held form would
    // put them the wrong way round. The top-bit score must beat everything.
    Settings s = TableOf({1, 0, 500, 0x80000000u, 7, 1000, 2, 3, 4, 5});
    SortHighScores(s);
    EXPECT_EQ(PlainScores(s), (std::vector<uint32_t>{0x80000000u, 1000, 500, 7, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Names(s), "dfcejihgab"); // names travel with their scores
}

TEST(HighScoreSort, EqualScoresMayChangeOrderAsTheSwapsDictate) {
    // The selection sort swaps entry 1 with the first maximum: a, b, c all 5
    // and d 9 -> d first, then the swap has moved a behind b and c.
    Settings s = TableOf({5, 5, 5, 9, 0, 0, 0, 0, 0, 0});
    SortHighScores(s);
    EXPECT_EQ(Names(s).substr(0, 4), "dbca");
}

TEST(HighScoreInsert, NewEntryGoesBelowTheLastAtLeastAsGoodOne) {
    const Settings base = TableOf({1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
    struct Case {
        uint32_t score;
        int position; // 1-based; 0 = stays out
    } cases[] = {
        {800, 4},                    // equal to entry 3, above entry 4
        {5000, 1},                   // above all
        {101, 10},                   // just above the last
        {100, 0},                    // equal to the last: not better, stays out
        {0, 0},    {0xFFFFFFFEu, 1}, // top-bit scores compare unsigned
    };
    for (const Case& c : cases) {
        Settings s = base;
        InsertHighScore(s, "NEW", HeldScore(c.score));
        if (c.position == 0) {
            EXPECT_EQ(PlainScores(s), PlainScores(base)) << c.score;
            EXPECT_EQ(s.HelpPages, base.HelpPages);
            continue;
        }
        const std::size_t at = std::size_t(c.position - 1);
        EXPECT_EQ(s.HighScores[at].Name, "NEW") << c.score;
        EXPECT_EQ(s.HighScores[at].Score, HeldScore(c.score)) << c.score;
        for (std::size_t k = 0; k < at; ++k)
            EXPECT_EQ(s.HighScores[k].Name, base.HighScores[k].Name.View());
        // Everything below moves down one place; the old entry 10 falls off.
        for (std::size_t k = at + 1; k < 10; ++k)
            EXPECT_EQ(s.HighScores[k].Name, base.HighScores[k - 1].Name.View()) << c.score << " " << k;
    }
}

TEST(HighScoreInsert, NameIsCutToTwelveCharacters) {
    Settings s = DefaultSettings();
    InsertHighScore(s, "ABCDEFGHIJKLMNOP", HeldScore(2000));
    EXPECT_EQ(s.HighScores[0].Name, "ABCDEFGHIJKL");
}

TEST(HighScoreReset, RestoresTheDefaultTableInMemoryOnly) {
    Settings s = TableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    s.SoundOn = 0;
    ResetHighScores(s);
    EXPECT_EQ(PlainScores(s), (std::vector<uint32_t>{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
    EXPECT_EQ(s.HighScores[4].Name, Utf8ToCp1251("Карп"));
    EXPECT_EQ(s.SoundOn, 0);
}

TEST_F(SettingsFile, ExistingButUnreadableFileIsNeverReplaced) {
    // A folder in the file's place stands for any file we cannot read.
    fs::create_directory(path());
    fs::create_directory(path() / "keep");
    Settings s;
    s.SoundOn = 0;
    EXPECT_EQ(LoadSettings(s, folder()), SettingsSource::Unreadable);
    EXPECT_EQ(s.SoundOn, 1); // defaults in memory
    EXPECT_TRUE(fs::is_directory(path() / "keep"));
}

TEST_F(SettingsFile, FailedSaveThrowsAndLeavesTheOldFile) {
    Settings old = DefaultSettings();
    old.HelpPages = 3;
    SaveSettings(old, folder());
    const auto before = read();
    Settings changed = old;
    changed.HelpPages = 8;

    // The disk fills up half way through the new file.
    bool threw = false;
    {
        test::FileSizeLimit full(100);
        ASSERT_TRUE(full.Active());
        try {
            SaveSettings(changed, folder());
        } catch (const InOutError& e) {
            threw = true;
            EXPECT_STREQ(e.what(), ("I/O error " + std::to_string(e.Code())).c_str());
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(read(), before);
    // No temp file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_))
        ++files;
    EXPECT_EQ(files, 1);
}

// A process killed at any moment of a save leaves the whole old record or the
// whole new one, never a mixture or a short file.
TEST_F(SettingsFile, AKilledSaveLeavesTheOldRecordOrTheNew) {
    Settings a = DefaultSettings(), b = DefaultSettings();
    a.HelpPages = 3;
    b.HelpPages = 9;
    b.AddText.Assign("new");
    b.HighScores[0].Score = HeldScore(123456);
    SaveSettings(a, folder());
    const auto imageA = Image(a), imageB = Image(b);
    std::mt19937 random(7);
    int sawNew = 0;
    // On a busy machine a child may be killed before it ever ran: the rounds go
    // on until one of them has seen a save go through.
    for (int round = 0; round < 150 || (sawNew == 0 && round < 5000); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int i = 0;; ++i)
                    SaveSettings(i % 2 ? a : b, folder());
            } catch (...) {
            }
            _exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 4000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
        const auto now = read();
        ASSERT_TRUE(now == imageA || now == imageB) << "round " << round << ": " << now.size() << " bytes";
        sawNew += now == imageB;
    }
    EXPECT_GT(sawNew, 0);
}

// Unwritable for anybody but root: a save there fails with the runtime's
// error and the old file stays. Root ignores permissions, so the save is made
// by a child that gives root up.
TEST_F(SettingsFile, AReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
    Settings old = DefaultSettings();
    old.HelpPages = 4;
    SaveSettings(old, folder());
    const auto before = read();
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        Settings changed = DefaultSettings();
        changed.HelpPages = 8;
        try {
            SaveSettings(changed, folder());
        } catch (const InOutError& e) {
            _exit(e.Code() == 5 ? 0 : 4); // access denied
        }
        _exit(2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(dir_, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the save went through, 3: root could not be given up";
    EXPECT_EQ(read(), before);
}

TEST_F(SettingsFile, SaveIntoAMissingFolderRaisesPathNotFound) {
    try {
        SaveSettings(DefaultSettings(), folder() + "no/such/");
        FAIL() << "no error";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "I/O error 3");
    }
}

} // namespace
} // namespace vv
