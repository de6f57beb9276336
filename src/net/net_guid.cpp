/*
 * Converts NetGuid to and from its dashed, braced text form and the bare 32-digit form. Both forms
 * carry the bytes in stored order, so the text matches the bytes as sent.
 */
#include "net/net_guid.h"

namespace vv {

namespace {

// -1 marks a character that is not a hex digit; both cases of letters are accepted.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Positions of the dashes in the unbraced 36-character form.
bool IsDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

std::string FormatGuid(const NetGuid& guid) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "{";
    for (std::size_t i = 0; i < guid.bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups of digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[guid.bytes[i] >> 4];
        out += kDigits[guid.bytes[i] & 15];
    }
    out += '}';
    return out;
}

std::optional<NetGuid> ParseGuid(std::string_view text) {
    // A 38-character text must be braced; the braces are removed and the 36 characters inside are
    // checked like unbraced text.
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    NetGuid guid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (IsDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        // A digit pair must not run into a dash position; each pair fills the next byte, and the
        // 32 digits around the four dashes fill all 16 bytes.
        if (hi < 0 || lo < 0 || IsDashPosition(i + 1)) return std::nullopt;
        guid.bytes[byte++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return guid;
}

std::string InstanceText(const NetGuid& guid) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : guid.bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::optional<NetGuid> ParseInstance(std::string_view text) {
    NetGuid guid;
    // No dashes or braces here: exactly two digits per byte.
    if (text.size() != 2 * guid.bytes.size()) return std::nullopt;
    for (std::size_t i = 0; i < guid.bytes.size(); ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        guid.bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return guid;
}

} // namespace vv
