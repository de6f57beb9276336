/*
 * Reads and writes the internet play settings as "key = value" text. ParseInternetSettings walks
 * the text one line at a time, trimming each, skipping blanks, "#" comments and lines without "=",
 * and lets each known key overwrite the value it had so far. FormatInternetSettings writes every
 * setting under comment lines that explain it. LoadInternetSettings parses the first kLongestFile
 * bytes of the file; when the file is absent it writes the defaults through SaveInternetSettings,
 * which writes a temporary file and renames it over the real one.
 */
#include "store/internet_settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace vv {

namespace {

// Cap on bytes read: a longer file is parsed from its first 64 KiB only, so its last line there
// may be cut short.
constexpr std::size_t kLongestFile = 64 * 1024;

// Carriage returns are stripped only at the end, so CRLF files parse: "  list = yes\r" becomes
// "list = yes".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Matches are exact and lower-case: "Yes" gives nothing, and the caller keeps the value it had.
std::optional<bool> YesNo(std::string_view v) {
    if (v == "yes" || v == "1" || v == "on" || v == "true") return true;
    if (v == "no" || v == "0" || v == "off" || v == "false") return false;
    return std::nullopt;
}

// Only plain web addresses: the value goes into every request the game makes
// to the service, and a stray word must not become one.
bool ServiceAddress(std::string_view v) {
    if (!v.starts_with("http://") && !v.starts_with("https://")) return false;
    // A byte above 127 is refused whether char is signed (then it is negative and fails the first
    // test) or unsigned (it fails the second).
    for (const char c : v)
        if (c <= ' ' || c > '~') return false;
    return true;
}

} // namespace

InternetSettings ParseInternetSettings(std::string_view text) {
    InternetSettings s;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // The last line may lack a newline; then find gives npos, substr takes the rest, and the
        // whole text is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        // A key given twice takes its last good value; a bad value keeps whatever an earlier line
        // set.
        if (key == "list") {
            s.list = YesNo(value).value_or(s.list);
        } else if (key == "announce") {
            s.announce = YesNo(value).value_or(s.announce);
        } else if (key == "service") {
            // An empty value is accepted and means the build's service; an address that fails the
            // check keeps the previous value.
            if (value.empty() || ServiceAddress(value)) s.service = std::string(value);
        }
    }
    return s;
}

std::string FormatInternetSettings(const InternetSettings& s) {
    std::string out;
    out += "# Internet play. Change a value and start the game again; \"announce\" is also\n";
    out += "# the switch on the game list's screen.\n";
    out += "#\n";
    out += "# list: the game list also shows the public games of our service (yes or no).\n";
    out += std::string("list = ") + (s.list ? "yes" : "no") + "\n";
    out += "# announce: a game you create is listed there too, so anyone can find and\n";
    out += "# join it. It shows the game's name and your public address (yes or no).\n";
    out += std::string("announce = ") + (s.announce ? "yes" : "no") + "\n";
    out += "# service: the service's address, as http://host:port; empty for the usual one.\n";
    out += "service = " + s.service + "\n";
    return out;
}

InternetSettings LoadInternetSettings(const std::string& folder) {
    const std::string path = folder + kInternetSettingsFileName;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::string text(kLongestFile, '\0');
        in.read(text.data(), std::streamsize(text.size()));
        // gcount is the number of bytes actually read, so the zero-filled tail of the buffer is
        // cut off.
        text.resize(std::size_t(in.gcount()));
        return ParseInternetSettings(text);
    }
    InternetSettings defaults;
    // One that is there but cannot be read is the player's: left alone.
    std::error_code ec;
    // A failed existence check counts as present, so an unreadable file is never overwritten; the
    // result of the save below is not needed, as the defaults are returned either way.
    if (std::filesystem::exists(path, ec) || ec) return defaults;
    SaveInternetSettings(folder, defaults);
    return defaults;
}

bool SaveInternetSettings(const std::string& folder, const InternetSettings& settings) {
    const std::string path = folder + kInternetSettingsFileName;
    // As Config.cfg is written: a write cut short never leaves half a file.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << FormatInternetSettings(settings);
        // A failed flush means the text is not all on disk; the temporary is removed so no partial
        // file lingers.
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // On POSIX, rename replaces an existing file in one step, so readers see either the old file
    // or the new one.
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace vv
