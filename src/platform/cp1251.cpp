/*
 * Converts between Windows-1251 bytes and UTF-8 through Unicode code points. Bytes below 0x80 stay
 * as they are, 0xC0..0xFF map arithmetically onto U+0410..U+044F, and 0x80..0xBF go through kHigh
 * in both directions. Case mapping works on the bytes directly, and upper case is found by
 * searching the lower-case pairs.
 */
#include "platform/cp1251.h"

#include <array>

namespace vv {
namespace {

// Unicode code points of Windows-1251 bytes 0x80..0xBF (0 where undefined).
constexpr std::array<uint16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Returns 0 both for byte 0 and for undefined table entries, so callers must tell the two apart.
// Example: 0xC1 gives 0x0410 + 1 = 0x0411.
uint32_t ToCodePoint(uint8_t c) {
    if (c < 0x80) return c;
    if (c >= 0xC0) return 0x0410 + (c - 0xC0);
    return kHigh[c - 0x80];
}

// Writes one to three bytes, which covers every code point ToCodePoint yields. Example: 0x0410
// gives 0xD0 0x90.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

int FromCodePoint(uint32_t cp) {
    if (cp < 0x80) return int(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return int(0xC0 + (cp - 0x0410));
    // A linear search of the 64 entries; the cp != 0 test keeps undefined slots from matching.
    for (int i = 0; i < 64; ++i)
        if (kHigh[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

} // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char ch : cp1251) {
        uint32_t cp = ToCodePoint(uint8_t(ch));
        // Undefined bytes become U+FFFD, while a real zero byte stays zero.
        AppendUtf8(out, cp ? cp : (uint8_t(ch) == 0 ? 0 : 0xFFFD));
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        uint8_t c = uint8_t(utf8[i]);
        uint32_t cp = 0;
        std::size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k <= extra; ++k) {
            // A missing or non-continuation byte rejects the sequence. Only its lead byte is
            // consumed, so each leftover byte is handled again on its own and usually adds its own
            // '?'.
            if (i + k >= utf8.size() || (uint8_t(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += extra + 1;
        // Example: D0 90 decodes to 0x410, which becomes byte 0xC0. Four-byte characters decode
        // but find no byte, so they become '?'.
        int b = FromCodePoint(cp);
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

uint8_t Cp1251Lower(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
    // The 32 upper-case bytes 0xC0..0xDF sit exactly 32 below their lower-case forms.
    if (c >= 0xC0 && c <= 0xDF) return uint8_t(c + 32);
    switch (c) {
    case 0x80:
        return 0x90; // Ђ
    case 0x81:
        return 0x83; // Ѓ
    case 0x8A:
        return 0x9A; // Љ
    case 0x8C:
        return 0x9C; // Ќ
    case 0x8D:
        return 0x9D; // Ќ
    case 0x8E:
        return 0x9E; // Ћ
    case 0x8F:
        return 0x9F; // Џ
    case 0xA1:
        return 0xA2; // Ў
    case 0xA3:
        return 0xBC; // Ј
    case 0xA5:
        return 0xB4; // Ґ
    case 0xA8:
        return 0xB8; // Ё
    case 0xAA:
        return 0xBA; // Є
    case 0xAF:
        return 0xBF; // Ї
    case 0xB2:
        return 0xB3; // І
    case 0xBD:
        return 0xBE; // Ѕ
    default:
        return c;
    }
}

uint8_t Cp1251Upper(uint8_t c) {
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    if (c >= 0xE0) return uint8_t(c - 32);
    // Any other letter is found by asking Cp1251Lower which byte in 0x80..0xBF lowers to c. The u
    // != c test skips bytes that lower to themselves, and an unmatched byte comes back unchanged.
    // Example: 0xB8 finds 0xA8.
    for (int u = 0x80; u < 0xC0; ++u)
        if (u != c && Cp1251Lower(uint8_t(u)) == c) return uint8_t(u);
    return c;
}

} // namespace vv
