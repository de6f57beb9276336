#include "store/settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1251.h"

namespace vv {

namespace {

// The runtime's numbers for the failures a save can meet.
int RuntimeIoCode(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return 3; // path not found
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return 5; // access denied
    case ENOSPC:
    case EDQUOT:
        return 112; // disk full
    default:
        return 101; // disk write error
    }
}

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template <std::size_t N> void PutShort(uint8_t* p, const ShortString<N>& s) {
    p[0] = s.len;
    std::memcpy(p + 1, s.text.data(), N);
}

template <std::size_t N> void GetShort(const uint8_t* p, ShortString<N>& s) {
    s.len = p[0];
    std::memcpy(s.text.data(), p + 1, N);
}

// Name characters of entry i are stored shifted by i; a corrupt length byte
// never shifts past the name's own bytes.
void ShiftNames(std::array<uint8_t, kSettingsSize>& image, const Settings& s, int direction) {
    for (int i = 1; i <= kHighScoreCount; ++i) {
        const std::size_t at = offsetof(Settings, HighScores) + std::size_t(i - 1) * sizeof(HighScoreEntry);
        const std::size_t len = s.HighScores[std::size_t(i - 1)].Name.Length();
        for (std::size_t k = 0; k < len; ++k)
            image[at + 1 + k] = uint8_t(image[at + 1 + k] + direction * i);
    }
}

std::string SettingsPath(const std::string& folder) {
    return folder + kSettingsFileName;
}

} // namespace

InOutError::InOutError(int code) : std::runtime_error("I/O error " + std::to_string(code)), code_(code) {}

void ResetHighScores(Settings& settings) {
    const std::string carp = Utf8ToCp1251("Карп");
    for (int i = 1; i <= kHighScoreCount; ++i) {
        HighScoreEntry& e = settings.HighScores[std::size_t(i - 1)];
        e = HighScoreEntry{};
        e.Name.Assign(carp);
        e.Score = HeldScore(uint32_t(11 - i) * 100u);
    }
}

Settings DefaultSettings() {
    Settings s;
    s.MusicOn = 1;
    s.SoundOn = 1;
    s.Windowed = 0;
    s.AddText.Clear();
    s.SessionName.Assign("GAME");
    s.NetPlayerName.Assign("ANONIM");
    s.Rounds.Assign("5");
    ResetHighScores(s);
    s.HelpPages = 6;
    s.Padding = {};
    return s;
}

void SortHighScores(Settings& settings) {
    auto& t = settings.HighScores;
    for (auto& e : t)
        e.Score ^= 1u;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        uint32_t best = t[i].Score;
        std::size_t m = i;
        for (std::size_t j = i + 1; j < t.size(); ++j) {
            if (t[j].Score > best) {
                best = t[j].Score;
                m = j;
            }
        }
        std::swap(t[i], t[m]);
    }
    for (auto& e : t)
        e.Score ^= 1u;
}

void InsertHighScore(Settings& settings, std::string_view name, uint32_t heldScore) {
    auto& t = settings.HighScores;
    const uint32_t plain = PlainScore(heldScore);
    int p = kHighScoreCount;
    while (p >= 1 && PlainScore(t[std::size_t(p - 1)].Score) < plain)
        --p;
    const int pos = p + 1; // 1-based; 11 means the result does not enter the table
    if (pos > kHighScoreCount) return;
    for (int k = kHighScoreCount; k > pos; --k)
        t[std::size_t(k - 1)] = t[std::size_t(k - 2)];
    HighScoreEntry& e = t[std::size_t(pos - 1)];
    e.Name.Assign(name.substr(0, 12));
    e.Score = heldScore;
}

std::array<uint8_t, kSettingsSize> EncodeSettings(const Settings& s) {
    std::array<uint8_t, kSettingsSize> out{};
    uint8_t* p = out.data();
    p[offsetof(Settings, MusicOn)] = s.MusicOn;
    p[offsetof(Settings, SoundOn)] = s.SoundOn;
    p[offsetof(Settings, Windowed)] = s.Windowed;
    PutShort(p + offsetof(Settings, AddText), s.AddText);
    PutShort(p + offsetof(Settings, SessionName), s.SessionName);
    PutShort(p + offsetof(Settings, NetPlayerName), s.NetPlayerName);
    PutShort(p + offsetof(Settings, Rounds), s.Rounds);
    for (std::size_t i = 0; i < s.HighScores.size(); ++i) {
        uint8_t* e = p + offsetof(Settings, HighScores) + i * sizeof(HighScoreEntry);
        PutShort(e, s.HighScores[i].Name);
        PutU32(e + offsetof(HighScoreEntry, Score), s.HighScores[i].Score);
    }
    p[offsetof(Settings, HelpPages)] = s.HelpPages;
    std::memcpy(p + offsetof(Settings, Padding), s.Padding.data(), s.Padding.size());
    ShiftNames(out, s, +1);
    return out;
}

Settings DecodeSettings(std::span<const uint8_t> image) {
    if (image.size() < kSettingsSize) throw std::invalid_argument("settings image too short");
    std::array<uint8_t, kSettingsSize> raw{};
    std::memcpy(raw.data(), image.data(), kSettingsSize);
    const uint8_t* p = raw.data();
    Settings s;
    s.MusicOn = p[offsetof(Settings, MusicOn)];
    s.SoundOn = p[offsetof(Settings, SoundOn)];
    s.Windowed = p[offsetof(Settings, Windowed)];
    GetShort(p + offsetof(Settings, AddText), s.AddText);
    GetShort(p + offsetof(Settings, SessionName), s.SessionName);
    GetShort(p + offsetof(Settings, NetPlayerName), s.NetPlayerName);
    GetShort(p + offsetof(Settings, Rounds), s.Rounds);
    for (std::size_t i = 0; i < s.HighScores.size(); ++i) {
        const uint8_t* e = p + offsetof(Settings, HighScores) + i * sizeof(HighScoreEntry);
        GetShort(e, s.HighScores[i].Name);
        s.HighScores[i].Score = GetU32(e + offsetof(HighScoreEntry, Score));
    }
    s.HelpPages = p[offsetof(Settings, HelpPages)];
    std::memcpy(s.Padding.data(), p + offsetof(Settings, Padding), s.Padding.size());
    // The length bytes are not shifted, so they can be read before undoing the names.
    ShiftNames(raw, s, -1);
    for (std::size_t i = 0; i < s.HighScores.size(); ++i) {
        const uint8_t* e = raw.data() + offsetof(Settings, HighScores) + i * sizeof(HighScoreEntry);
        GetShort(e, s.HighScores[i].Name);
    }
    return s;
}

SettingsSource LoadSettings(Settings& settings, const std::string& folder) {
    const std::string path = SettingsPath(folder);
    std::array<uint8_t, kSettingsSize> image{};
    std::size_t got = 0;
    bool unreadable = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        unreadable = errno != ENOENT;
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            unreadable = true;
        } else {
            while (got < image.size()) {
                const ssize_t n = ::read(fd, image.data() + got, image.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    unreadable = true;
                    break;
                }
                if (n == 0) break;
                got += std::size_t(n);
            }
        }
        ::close(fd);
    }

    SettingsSource source = SettingsSource::File;
    if (unreadable) {
        settings = DefaultSettings();
        source = SettingsSource::Unreadable;
    } else if (got < image.size()) {
        settings = DefaultSettings();
        SaveSettings(settings, folder);
        source = SettingsSource::Defaults;
    } else {
        settings = DecodeSettings(image);
    }
    SortHighScores(settings);
    return source;
}

void SaveSettings(const Settings& settings, const std::string& folder) {
    const std::string path = SettingsPath(folder);
    const auto image = EncodeSettings(settings);

    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) throw InOutError(RuntimeIoCode(errno));

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw InOutError(RuntimeIoCode(err));
    };

    // The new file takes the old one's permissions; a first file gets the usual ones.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    std::size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : ENOSPC);
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw InOutError(RuntimeIoCode(err));
    }
    // The old file stays until the new one is complete: a crash mid-save must
    // not cost the player's table.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw InOutError(RuntimeIoCode(err));
    }
}

} // namespace vv
