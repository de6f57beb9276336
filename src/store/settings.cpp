/*
 * Turns the settings record into its 244-byte file image and back, keeps the high-score table in
 * order, and loads and saves the file with POSIX calls. Encoding writes the fields in layout order
 * and then shifts the name bytes. Decoding reads every field, unshifts the names and reads them
 * again. Loading falls back to the defaults and always sorts the table. Saving writes a temporary
 * file and renames it over the old one, turning each errno into an InOutError code.
 */
#include "store/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/byte_io.h"
#include "platform/cp1251.h"

namespace vv {

namespace {

// The runtime's numbers for the failures a save can meet.
int RuntimeIoCode(int err) {
    // Any errno not listed here maps to 101.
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

template <std::size_t N> void PutShort(ByteWriter& w, const ShortString<N>& s) {
    // The whole N-byte buffer is written whatever the length, so a ShortString<10> takes 11 bytes:
    // AddText at 3 ends where SessionName starts at 14.
    w.U8(s.len);
    w.Chars({s.text.data(), N});
}

template <std::size_t N> void GetShort(StickyByteReader& r, ShortString<N>& s) {
    s.len = r.U8();
    // Exactly N bytes are always consumed, so the next field starts at its fixed offset.
    const auto text = r.Bytes(N);
    std::copy(text.begin(), text.end(), s.text.begin());
}

// Name characters of entry i are stored shifted by i; a corrupt length byte
// never shifts past the name's own bytes.
void ShiftNames(std::array<uint8_t, kSettingsSize>& image, const Settings& s, int direction) {
    for (int i = 1; i <= kHighScoreCount; ++i) {
        // Entry i starts at 40 + (i-1)*20, and its name bytes follow its length byte. Entry 3
        // starts at 80, and bytes 81 onward move by 3. The uint8_t cast wraps mod 256, so -i
        // restores them exactly.
        const std::size_t at = offsetof(Settings, HighScores) + std::size_t(i - 1) * sizeof(HighScoreEntry);
        // On decode `s` still holds shifted names, but the length bytes were never shifted, so the
        // length is right.
        const std::size_t len = s.HighScores[std::size_t(i - 1)].Name.Length();
        for (std::size_t k = 0; k < len; ++k)
            image[at + 1 + k] = uint8_t(image[at + 1 + k] + direction * i);
    }
}

std::string SettingsPath(const std::string& folder) {
    // Plain concatenation: `folder` must already end with a separator.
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
        // i=1 gets 10*100 = 1000 and i=10 gets 100, each stored in held form.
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
    // Flips every score to plain form so the unsigned comparison below orders true values. The
    // second loop flips them back.
    for (auto& e : t)
        e.Score ^= 1u;
    // Selection sort: each pass finds the first maximum among the remaining entries and swaps it
    // into place, even when it is already there.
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
    // Walks up from the bottom while the entry above is worse. With plain scores 1000..100 and a
    // new 550, p stops at 5 because 600 is not below 550, so pos is 6. An equal score stops the
    // walk too, so a new result goes below older equal ones.
    while (p >= 1 && PlainScore(t[std::size_t(p - 1)].Score) < plain)
        --p;
    const int pos = p + 1; // 1-based; 11 means the result does not enter the table
    if (pos > kHighScoreCount) return;
    // Copies bottom-up so each entry moves before it is overwritten. The old entry 10 is dropped.
    for (int k = kHighScoreCount; k > pos; --k)
        t[std::size_t(k - 1)] = t[std::size_t(k - 2)];
    HighScoreEntry& e = t[std::size_t(pos - 1)];
    // Keeps at most 12 bytes of the name.
    e.Name.Assign(name.substr(0, 12));
    e.Score = heldScore;
}

// The record's fields lie back to back in declaration order (the header's
// offset checks hold the layout), so both directions walk them in that order.
std::array<uint8_t, kSettingsSize> EncodeSettings(const Settings& s) {
    ByteWriter w(kSettingsSize);
    w.U8(s.MusicOn);
    w.U8(s.SoundOn);
    w.U8(s.Windowed);
    PutShort(w, s.AddText);
    PutShort(w, s.SessionName);
    PutShort(w, s.NetPlayerName);
    PutShort(w, s.Rounds);
    for (const HighScoreEntry& e : s.HighScores) {
        PutShort(w, e.Name);
        w.U32(e.Score);
    }
    w.U8(s.HelpPages);
    w.Bytes(s.Padding);
    std::array<uint8_t, kSettingsSize> out{};
    // At most kSettingsSize bytes are copied, and any part of the image not written stays zero.
    std::copy_n(w.Data().begin(), std::min(w.Size(), out.size()), out.begin());
    // The shift runs on the finished image, after every field is in place.
    ShiftNames(out, s, +1);
    return out;
}

Settings DecodeSettings(std::span<const uint8_t> image) {
    if (image.size() < kSettingsSize) throw std::invalid_argument("settings image too short");
    std::array<uint8_t, kSettingsSize> raw{};
    // A local copy, because ShiftNames changes it and `image` is read-only. Bytes past 244 are
    // ignored.
    std::copy_n(image.begin(), kSettingsSize, raw.begin());
    StickyByteReader r(raw);
    Settings s;
    s.MusicOn = r.U8();
    s.SoundOn = r.U8();
    s.Windowed = r.U8();
    GetShort(r, s.AddText);
    GetShort(r, s.SessionName);
    GetShort(r, s.NetPlayerName);
    GetShort(r, s.Rounds);
    for (HighScoreEntry& e : s.HighScores) {
        GetShort(r, e.Name);
        e.Score = r.U32();
    }
    s.HelpPages = r.U8();
    const auto padding = r.Bytes(s.Padding.size());
    std::copy(padding.begin(), padding.end(), s.Padding.begin());
    // The length bytes are not shifted, so they can be read before undoing the names.
    ShiftNames(raw, s, -1);
    for (std::size_t i = 0; i < s.HighScores.size(); ++i) {
        const std::span<const uint8_t> entry(raw);
        // Each reader starts at entry i's length byte in the unshifted image.
        StickyByteReader name(entry.subspan(offsetof(Settings, HighScores) + i * sizeof(HighScoreEntry)));
        GetShort(name, s.HighScores[i].Name);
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
        // A missing file is not unreadable. It leaves got at 0 and so takes the short-file path,
        // which writes the defaults.
        unreadable = errno != ENOENT;
    } else {
        struct stat st {};
        // A directory or other non-regular file counts as unreadable, so it is never replaced.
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
                // End of file before 244 bytes leaves got short, and the file is treated like a
                // missing one.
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
        // An InOutError from this write leaves LoadSettings by exception, with settings already
        // holding the defaults.
        SaveSettings(settings, folder);
        source = SettingsSource::Defaults;
    } else {
        settings = DecodeSettings(image);
    }
    // Runs on every path, so a loaded file's table is ordered even if it was stored unordered.
    SortHighScores(settings);
    return source;
}

void SaveSettings(const Settings& settings, const std::string& folder) {
    const std::string path = SettingsPath(folder);
    const auto image = EncodeSettings(settings);

    // The temporary file sits in the same folder, so the final rename stays on one filesystem.
    // mkostemp replaces the XXXXXX in place.
    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) throw InOutError(RuntimeIoCode(errno));

    // Never returns: it closes, removes the temporary file and throws.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw InOutError(RuntimeIoCode(err));
    };

    // The new file takes the old one's permissions; a first file gets the usual ones.
    struct stat old {};
    // Keeps all permission bits of the old file. Any stat failure, not only a missing file, gives
    // 0644.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    std::size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 is reported as a full disk.
        if (n <= 0) fail(n < 0 ? errno : ENOSPC);
        done += std::size_t(n);
    }
    // EINVAL is let through: it is returned for files that cannot be synced.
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
