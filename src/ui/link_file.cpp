#include "ui/link_file.h"

#include <algorithm>
#include <cctype>

namespace vv {

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // A trailing carriage return is trimmed, so CRLF text works. Leading carriage returns are
    // kept.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
        // The cast to unsigned char keeps bytes above 127 valid input for tolower.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool SafeUrlChars(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Rejects space, control characters and DEL. Bytes of 128 and above pass.
        return u > 32 && u != 127;
    });
}
} // namespace

std::optional<std::string> ShortcutUrl(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline still gets read, then the loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!StartsWithNoCase(line, "URL=")) continue;
        const std::string_view url = Trim(line.substr(4));
        const bool web = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
        const std::size_t schemeLen = StartsWithNoCase(url, "https://") ? 8 : 7;
        if (web && url.size() > schemeLen && SafeUrlChars(url)) return std::string(url);
    }
    return std::nullopt;
}

} // namespace vv
