#pragma once
// Rules of the typed fields: which characters a field keeps, and how the
// round field turns key codes into digits.

#include <cstdint>

#include "platform/cp1251.h"
#include "platform/short_string.h"

namespace vv {

inline constexpr uint8_t kBackspaceChar = 8;

// Space, "!" to "/" and control characters are never stored; letters of
// both alphabets, digits and the signs from ":" upwards are.
inline bool KeepsTypedChar(uint8_t ch) {
    return ch > 47;
}

// A typed character for a free-text field: Backspace takes the last
// character off, a kept character goes on the end while there is room.
template <std::size_t N> void TypeInto(ShortString<N>& field, uint8_t ch) {
    if (ch == kBackspaceChar)
        field.PopBack();
    else if (KeepsTypedChar(ch))
        field.Append(static_cast<char>(ch));
}

// The lobby's names (a player's and a game's) keep letters of either
// alphabet and digits: they are shown in rows, over fish and in other
// players' rooms, where signs would only confuse.
inline bool KeepsNameChar(uint8_t ch) {
    return (ch >= '0' && ch <= '9') || Cp1251Lower(ch) != Cp1251Upper(ch);
}

// A typed character for a name field: Backspace takes the last character
// off, a letter or digit goes on the end while there is room.
template <std::size_t N> void TypeNameInto(ShortString<N>& field, uint8_t ch) {
    if (ch == kBackspaceChar)
        field.PopBack();
    else if (KeepsNameChar(ch))
        field.Append(static_cast<char>(ch));
}

// A released key for the round count: a digit of the top row or the numeric
// pad; 0 for any other key.
inline char RoundFieldChar(int key) {
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= 0x60 && key <= 0x69) return static_cast<char>(key - 48);
    return 0;
}

} // namespace vv
