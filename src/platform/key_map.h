#pragma once
// Translation of SDL's keyboard and text events into what the game's key
// handlers expect: virtual-key codes and Windows-1251 characters.

#include <SDL_keyboard.h>

#include <string>
#include <string_view>

namespace vv {

// The virtual-key code of a key, 0 when the game has no code for it. Letters
// and digits follow the label of the key on Latin layouts; on other layouts
// (Russian) they follow the key's place, as the desktop does for Windows.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// The Windows-1251 characters of a piece of typed UTF-8 text, one byte per
// character; characters with no Windows-1251 form are left out.
std::string TypedTextToCp1251(std::string_view utf8);

// The character a key press also types on Windows (Return 13, Back 8,
// Escape 27), 0 for every other key.
int ControlCharOfKey(int virtualKey);

} // namespace vv
