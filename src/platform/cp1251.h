#pragma once
// The game's text is Windows-1251; SDL and the desktop speak UTF-8. These
// convert at that edge and nowhere else.

#include <cstdint>
#include <string>
#include <string_view>

namespace vv {

std::string Cp1251ToUtf8(std::string_view cp1251);
// Characters with no Windows-1251 form become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// Lower case by Windows-1251 rules (Latin and Cyrillic letters, Ё/ё and the others).
uint8_t Cp1251Lower(uint8_t c);
uint8_t Cp1251Upper(uint8_t c);

} // namespace vv
