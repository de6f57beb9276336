#pragma once
// Length-prefixed string of fixed capacity, laid out byte for byte as the
// stored and sent records hold it: one length byte, then N bytes of
// Windows-1251 text. Bytes past the length are kept as they lie, because the
// settings file writes them back unchanged.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vv {

template <std::size_t N> struct ShortString {
    static_assert(N >= 1 && N <= 255);
    uint8_t len = 0;
    std::array<char, N> text{};

    ShortString() = default;
    ShortString(std::string_view s) {
        Assign(s);
    } // NOLINT: strings convert freely, as in the records' language

    static constexpr std::size_t Capacity() { return N; }
    // A corrupt length byte from a file never reads past the buffer.
    std::size_t Length() const { return std::min<std::size_t>(len, N); }
    std::string_view View() const { return {text.data(), Length()}; }
    std::string Str() const { return std::string(View()); }
    bool Empty() const { return Length() == 0; }

    // Keeps at most N characters.
    void Assign(std::string_view s) {
        len = static_cast<uint8_t>(std::min(s.size(), N));
        std::memcpy(text.data(), s.data(), len);
    }
    // An append past the capacity is dropped.
    bool Append(char c) {
        if (Length() >= N) return false;
        text[Length()] = c;
        len = static_cast<uint8_t>(Length() + 1);
        return true;
    }
    void PopBack() {
        if (Length() > 0) len = static_cast<uint8_t>(Length() - 1);
    }
    void Clear() { len = 0; }
    char operator[](std::size_t i) const { return text[i]; }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
};

static_assert(sizeof(ShortString<10>) == 11);
static_assert(sizeof(ShortString<15>) == 16);
static_assert(sizeof(ShortString<3>) == 4);

} // namespace vv
