/*
 * Encodes and decodes the directory's wire formats: percent-encoded form bodies for requests, and
 * replies made of an OK line followed by tab-separated records, one per line. PercentEncode never
 * emits '+' and encodes every byte outside letters, digits and - . _ ~, so FormBody output reads
 * back through ParseForm unchanged. ParseSessionRecord checks a record's field count, state word
 * and numeric ranges before building a DirectorySession in the layout SessionLine writes. Decoders
 * return nullopt on malformed input rather than throwing.
 */
#include "store/directory_wire.h"

#include <charconv>

namespace vv {

namespace {

int HexDigit(char c) {
    // Gives -1 for any non-hex character, which callers treat as malformed.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        // There is always one more part than separators: "a" gives one part, "" gives one empty
        // part, and "a\t" gives "a" and "".
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<int> Number(const std::string& text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so the end check rejects "12x"; a leading '+' or
    // space, or a value beyond int, also fails.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max)
        return std::nullopt;
    return value;
}

} // namespace

std::string PercentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Letters, digits and - . _ ~ pass through; every other byte, space and '+' included,
        // becomes %XX in upper-case hex.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // High nibble then low nibble: byte 0xE9 becomes %E9.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '+' decodes to a space, as in form bodies.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            // A '%' needs two more characters: "%41" at i = 0 with size 3 passes, while a trailing
            // "%" or "%4" fails.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // For "%2f" this is 2*16 + 15 = 47.
            out += char(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

std::string FormBody(const Form& form) {
    std::string body;
    for (const auto& [key, value] : form) {
        if (!body.empty()) body += '&';
        body += PercentEncode(key) + "=" + PercentEncode(value);
    }
    return body;
}

std::optional<Form> ParseForm(std::string_view body) {
    Form form;
    if (body.empty()) return form;
    // Split keeps empty items, so "a=1&&b=2" adds an empty key with an empty value between the two
    // fields.
    for (const std::string& item : Split(body, '&')) {
        const std::size_t eq = item.find('=');
        auto key = PercentDecode(std::string_view(item).substr(0, eq));
        // An item without '=' gets an empty value; only the first '=' splits, so "k=a=b" gives the
        // value "a=b".
        auto value = eq == std::string::npos ? std::optional<std::string>("")
                                             : PercentDecode(std::string_view(item).substr(eq + 1));
        if (!key || !value) return std::nullopt;
        form.emplace_back(std::move(*key), std::move(*value));
    }
    return form;
}

std::optional<std::string> FormValue(const Form& form, std::string_view key) {
    for (const auto& [k, v] : form)
        if (k == key) return v;
    return std::nullopt;
}

std::string SessionLine(const DirectorySession& s) {
    // Only the name is percent-encoded, so a tab or newline in it cannot break the record; the ten
    // fields match what ParseSessionRecord accepts.
    return "session\t" + s.id + "\t" + PercentEncode(s.name) + "\t" + std::to_string(s.players) + "\t" +
           std::to_string(s.maxPlayers) + "\t" + (s.playing ? "playing" : "open") + "\t" + s.address + "\t" +
           std::to_string(s.port) + "\t" + std::to_string(s.discoveryPort) + "\t" + s.instance + "\n";
}

std::optional<std::vector<std::vector<std::string>>> ParseDirectoryReply(std::string_view body) {
    // The body must be exactly "OK" or begin with "OK\n"; either alone gives an empty record list.
    if (body.substr(0, 3) != "OK\n" && body != "OK") return std::nullopt;
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : Split(body.substr(body.size() > 3 ? 3 : body.size()), '\n'))
        if (!line.empty()) records.push_back(Split(line, '\t'));
    return records;
}

std::optional<DirectorySession> ParseSessionRecord(const std::vector<std::string>& f) {
    // Fields are: kind, id, name, players, max players, state, address, port, discovery port,
    // instance.
    if (f.size() != 10 || f[0] != "session" || f[1].empty() || (f[5] != "open" && f[5] != "playing") ||
        f[6].empty())
        return std::nullopt;
    DirectorySession s;
    s.id = f[1];
    const auto name = PercentDecode(f[2]);
    const auto players = Number(f[3], 0, 1 << 16), max = Number(f[4], 0, 1 << 16);
    // Both ports must be 1..65535, so the uint16_t casts below keep their values; player counts
    // may run from 0 to 65536.
    const auto port = Number(f[7], 1, 65535), discovery = Number(f[8], 1, 65535);
    if (!name || !players || !max || !port || !discovery) return std::nullopt;
    s.name = *name;
    s.players = *players;
    s.maxPlayers = *max;
    s.playing = f[5] == "playing";
    s.address = f[6];
    s.port = uint16_t(*port);
    s.discoveryPort = uint16_t(*discovery);
    // The instance is taken as sent and may be empty.
    s.instance = f[9];
    return s;
}

} // namespace vv
