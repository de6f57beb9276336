#pragma once
// The settings and high-score record, stored whole as "Config.cfg" beside the
// executable. The layout is byte-exact: old files and every part of the game
// read the fields where they lie.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/short_string.h"

namespace vv {

// Every stored score is held with its lowest bit inverted, in memory and on
// disk; comparisons and displays undo it first.
constexpr uint32_t HeldScore(uint32_t plain) {
    return plain ^ 1u;
}
constexpr uint32_t PlainScore(uint32_t held) {
    return held ^ 1u;
}

struct HighScoreEntry {
    ShortString<15> Name;
    uint32_t Score = 0; // held form
};

inline constexpr int kHighScoreCount = 10;
inline constexpr std::size_t kSettingsSize = 244;

struct Settings {
    uint8_t MusicOn = 1;
    uint8_t SoundOn = 1;
    uint8_t Windowed = 0; // 0 = full screen
    ShortString<10> AddText;
    ShortString<10> SessionName;
    ShortString<10> NetPlayerName;
    ShortString<3> Rounds;
    // Entry i of the table is HighScores[i - 1].
    std::array<HighScoreEntry, kHighScoreCount> HighScores{};
    uint8_t HelpPages = 6;
    // Carried through unchanged: a loaded file writes back what it held here.
    std::array<uint8_t, 3> Padding{};
};

static_assert(sizeof(HighScoreEntry) == 20);
static_assert(offsetof(HighScoreEntry, Score) == 16);
static_assert(sizeof(Settings) == kSettingsSize);
static_assert(offsetof(Settings, MusicOn) == 0);
static_assert(offsetof(Settings, SoundOn) == 1);
static_assert(offsetof(Settings, Windowed) == 2);
static_assert(offsetof(Settings, AddText) == 3);
static_assert(offsetof(Settings, SessionName) == 14);
static_assert(offsetof(Settings, NetPlayerName) == 25);
static_assert(offsetof(Settings, Rounds) == 36);
static_assert(offsetof(Settings, HighScores) == 40);
static_assert(offsetof(Settings, HelpPages) == 240);
static_assert(offsetof(Settings, Padding) == 241);

// The runtime's input/output error: a write to the settings file failed.
// The message reads "I/O error N" with the runtime's error number.
class InOutError : public std::runtime_error {
  public:
    explicit InOutError(int code);
    int Code() const { return code_; }

  private:
    int code_;
};

// The record a first start (or an unreadable file) begins with.
Settings DefaultSettings();
// Ten entries "Карп" with 1000, 900, ..., 100 (held form).
void ResetHighScores(Settings& settings);
// Descending by plain score, unsigned; a selection sort whose swaps may
// reorder equal scores, as stored tables have always been sorted.
void SortHighScores(Settings& settings);
// Places a finished game's result (held score) below the last entry that is
// at least as good; entry 10 falls off. Memory only: the caller saves.
void InsertHighScore(Settings& settings, std::string_view name, uint32_t heldScore);

// The file image: little-endian, names of entry i shifted by +i.
std::array<uint8_t, kSettingsSize> EncodeSettings(const Settings& settings);
// Reads one record from the file image; names shifted back by -i. The image
// must hold at least kSettingsSize bytes (extra bytes are ignored).
Settings DecodeSettings(std::span<const uint8_t> image);

// What a load found on disk.
enum class SettingsSource {
    File,       // the file held a whole record
    Defaults,   // no file, or a short one: defaults, written at once
    Unreadable, // a file exists but cannot be read: defaults in memory only
};

// Loads "Config.cfg" from `folder` (which ends with a separator) and sorts the
// table. A missing or short file is replaced by the defaults (which may throw
// InOutError when that write fails); a file that exists but cannot be read is
// left alone, so a passing permission problem never costs the player's table.
SettingsSource LoadSettings(Settings& settings, const std::string& folder);
// Writes the record beside the old file and renames it over, so a failure at
// any point leaves the old file whole. Throws InOutError on failure.
void SaveSettings(const Settings& settings, const std::string& folder);

inline constexpr const char* kSettingsFileName = "Config.cfg";

} // namespace vv
