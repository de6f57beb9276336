/*
 * Builds and parses the score record and turns bytes into letters of kRecordAlphabet and back.
 * EncodeRecord and DecodeRecord move bits through a small accumulator, five bits per letter;
 * BuildScoreRecord pads the record to a multiple of five bytes, so its encoding comes out in whole
 * eight-letter groups, which is the only length DecodeRecord accepts. ParseScoreRecord finds the
 * last end marker, checks the padding, then tries each "|score=" as the end of the name, with
 * TakeMiddle checking the fixed fields. FifthField and ReplyIsOk read the server's plain replies.
 */
#include "store/score_record.h"

#include <array>

namespace vv {

namespace {

constexpr std::string_view kRecordPrefix = "type=0|name=";
constexpr std::string_view kRecordEnd = "|z=";
constexpr std::size_t kTokenMin = 16;
constexpr std::size_t kTokenMax = 32;
// Padding to a multiple of five bytes never needs more than four zeros.
constexpr std::size_t kMaxPadding = 4;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsAlnum(char c) {
    return IsDigit(c) || IsCapital(c) || (c >= 'a' && c <= 'z');
}

// Bytes of 128 and above pass, since they are the Windows-1251 letters; only C0 controls and DEL
// are refused.
bool PlainText(std::string_view s) {
    if (s.size() > kRecordTextLimit) return false;
    for (char c : s) {
        const auto u = static_cast<uint8_t>(c);
        if (u < 32 || u == 127) return false;
    }
    return true;
}

// Reads "|score=<digits>|key=<L>|p=<token>|add=" at the front of `s` and
// leaves `s` on the free text that follows.
bool TakeMiddle(std::string_view& s, ScoreRecord& out) {
    auto take = [&s](std::string_view lit) {
        if (s.substr(0, lit.size()) != lit) return false;
        s.remove_prefix(lit.size());
        return true;
    };
    if (!take("|score=")) return false;
    std::size_t n = 0;
    while (n < s.size() && IsDigit(s[n]))
        ++n;
    // One to ten digits, with no leading zero except for "0" itself; ten digits can still exceed
    // 32 bits, e.g. 4294967296, hence the 64-bit sum and the check below.
    if (n == 0 || n > 10 || (n > 1 && s[0] == '0')) return false;
    uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value = value * 10 + uint64_t(s[i] - '0');
    if (value > UINT32_MAX) return false;
    out.score = static_cast<uint32_t>(value);
    s.remove_prefix(n);

    if (!take("|key=") || s.empty() || !IsCapital(s[0])) return false;
    out.key = s[0];
    s.remove_prefix(1);

    if (!take("|p=")) return false;
    n = 0;
    // The token is the longest run of letters and digits, and it must be followed directly by
    // "|add=".
    while (n < s.size() && IsAlnum(s[n]))
        ++n;
    if (n < kTokenMin || n > kTokenMax) return false;
    out.token = std::string(s.substr(0, n));
    s.remove_prefix(n);
    return take("|add=");
}

} // namespace

std::string EncodeRecord(std::string_view bytes) {
    const std::size_t bits = bytes.size() * 8;
    std::string out;
    // One letter per five bits, rounded up: one byte gives two letters, five bytes give eight.
    out.reserve((bits + 4) / 5);
    // Zero bits in front make the count a multiple of five; they simply start the accumulator.
    unsigned pending = static_cast<unsigned>((5 - bits % 5) % 5);
    uint32_t acc = 0;
    for (char c : bytes) {
        acc = (acc << 8) | static_cast<uint8_t>(c);
        pending += 8;
        while (pending >= 5) {
            pending -= 5;
            out.push_back(kRecordAlphabet[(acc >> pending) & 31u]);
        }
        // Only the bits not yet written are kept; pending never exceeds 12, so the shift never
        // overflows 32 bits.
        acc &= (1u << pending) - 1u;
    }
    return out;
}

std::optional<std::string> DecodeRecord(std::string_view letters) {
    // A multiple of eight letters is whole 40-bit groups, so no leftover bits ever need
    // discarding.
    if (letters.size() % 8 != 0) return std::nullopt;
    std::array<int8_t, 256> value{};
    // Every byte outside the alphabet maps to -1, which refuses the input.
    value.fill(-1);
    for (std::size_t i = 0; i < kRecordAlphabet.size(); ++i)
        value[static_cast<uint8_t>(kRecordAlphabet[i])] = static_cast<int8_t>(i);
    std::string out;
    out.reserve(letters.size() / 8 * 5);
    uint32_t acc = 0;
    unsigned pending = 0;
    for (char c : letters) {
        const int v = value[static_cast<uint8_t>(c)];
        if (v < 0) return std::nullopt;
        acc = (acc << 5) | static_cast<uint32_t>(v);
        pending += 5;
        if (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<char>((acc >> pending) & 0xFFu));
            acc &= (1u << pending) - 1u;
        }
    }
    return out;
}

std::string FifthField(std::string_view reply) {
    std::string_view rest = reply;
    std::string_view field;
    // Example: "OK|a|b|c|tok|x" gives "tok"; "OK|a|b|c|tok", with no fifth "|", gives an empty
    // field, as the fifth round finds none.
    for (int round = 0; round < 5; ++round) {
        const std::size_t k = rest.find('|');
        if (k == std::string_view::npos) {
            field = {};
        } else {
            field = rest.substr(0, k);
            rest.remove_prefix(k + 1);
        }
    }
    return std::string(field);
}

bool ReplyIsOk(std::string_view reply) {
    // substr is safe on short replies: "O" fails, "OKAY" passes.
    return reply.substr(0, 2) == "OK";
}

std::string BuildScoreRecord(std::string_view name, uint32_t plainScore, char key, std::string_view token,
                             std::string_view addText) {
    std::string r = "type=0|name=";
    r += name;
    r += "|score=";
    r += std::to_string(plainScore);
    r += "|key=";
    r += key;
    r += "|p=";
    r += token;
    r += "|add=";
    r += addText;
    r += "|z=";
    // Example: a 47-byte record gets three zeros and becomes 50.
    while (r.size() % 5 != 0)
        r += '0';
    return r;
}

std::optional<ScoreRecord> ParseScoreRecord(std::string_view record) {
    if (record.substr(0, kRecordPrefix.size()) != kRecordPrefix) return std::nullopt;
    record.remove_prefix(kRecordPrefix.size());

    // The real end marker is the last one: padding holds only zeros, so no
    // "|z=" can follow it, while one inside the text always has the real one after it.
    const std::size_t end = record.rfind(kRecordEnd);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view padding = record.substr(end + kRecordEnd.size());
    // Up to four zeros and nothing else may follow the marker.
    if (padding.size() > kMaxPadding || padding.find_first_not_of('0') != std::string_view::npos)
        return std::nullopt;
    const std::string_view body = record.substr(0, end);

    // Try every "|score=" as the end of the name; exactly one split may hold.
    std::optional<ScoreRecord> found;
    // Example: in "a|score=1|score=5|key=F|...", the first candidate fails on "|score" where
    // "|key=" should be, and the second succeeds with the name "a|score=1".
    for (std::size_t pos = body.find("|score="); pos != std::string_view::npos;
         pos = body.find("|score=", pos + 1)) {
        ScoreRecord candidate;
        std::string_view rest = body.substr(pos);
        if (!TakeMiddle(rest, candidate)) continue;
        const std::string_view name = body.substr(0, pos);
        if (!PlainText(name) || !PlainText(rest)) continue;
        if (found) return std::nullopt; // two readings: refuse rather than guess
        candidate.name = std::string(name);
        candidate.addText = std::string(rest);
        found = std::move(candidate);
    }
    // Empty when no split holds.
    return found;
}

} // namespace vv
