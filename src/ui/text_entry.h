#pragma once
// Rules of the typed fields: which characters a field keeps, and how the
// lobby's name and round fields turn key codes into characters.

#include <cstdint>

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

// A released key for the lobby's name fields: a digit as itself, a letter in
// upper case when `upper` (Shift or Caps Lock) else lower case; 0 for any
// other key.
inline char NameFieldChar(int key, bool upper) {
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= 'A' && key <= 'Z') return static_cast<char>(upper ? key : key + 32);
    return 0;
}

// A released key for the round count: a digit of the top row or the numeric
// pad; 0 for any other key.
inline char RoundFieldChar(int key) {
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= 0x60 && key <= 0x69) return static_cast<char>(key - 48);
    return 0;
}

} // namespace vv
