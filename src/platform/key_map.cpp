/*
 * Maps SDL keyboard events onto the game's virtual-key codes, and typed UTF-8 text onto
 * Windows-1251 bytes. VirtualKeyFromSdl tries a key's label first for letters and digits, then its
 * physical place, then the kByPlace table. TypedTextToCp1251 cuts text into single characters,
 * converts each with Utf8ToCp1251 and keeps only printable ones. ControlCharOfKey gives Return,
 * Back and Escape their control characters.
 */
#include "platform/key_map.h"

#include "platform/cp1251.h"
#include "platform/keys.h"

namespace vv {
namespace {

struct ScanVk {
    SDL_Scancode scancode;
    int vk;
};

// Searched linearly by scancode. Left and right modifiers, and the three Enter keys, share one
// code.
constexpr ScanVk kByPlace[] = {
    {SDL_SCANCODE_RETURN, vk::Return},
    {SDL_SCANCODE_RETURN2, vk::Return},
    {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_BACKSPACE, vk::Back},
    {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_LSHIFT, vk::Shift},
    {SDL_SCANCODE_RSHIFT, vk::Shift},
    {SDL_SCANCODE_LCTRL, vk::Control},
    {SDL_SCANCODE_RCTRL, vk::Control},
    {SDL_SCANCODE_LALT, vk::Menu},
    {SDL_SCANCODE_RALT, vk::Menu},
    {SDL_SCANCODE_LGUI, vk::LWin},
    {SDL_SCANCODE_RGUI, vk::RWin},
    {SDL_SCANCODE_APPLICATION, vk::Apps},
    {SDL_SCANCODE_PAUSE, vk::Pause},
    {SDL_SCANCODE_CAPSLOCK, vk::Capital},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, vk::Scroll},
    {SDL_SCANCODE_PRINTSCREEN, vk::PrintScreen},
    {SDL_SCANCODE_PAGEUP, vk::Prior},
    {SDL_SCANCODE_PAGEDOWN, vk::Next},
    {SDL_SCANCODE_END, vk::End},
    {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_DOWN, vk::Down},
    {SDL_SCANCODE_INSERT, vk::Insert},
    {SDL_SCANCODE_DELETE, vk::Delete},
    {SDL_SCANCODE_KP_0, vk::Numpad0},
    {SDL_SCANCODE_KP_1, vk::Numpad1},
    {SDL_SCANCODE_KP_2, vk::Numpad2},
    {SDL_SCANCODE_KP_3, vk::Numpad3},
    {SDL_SCANCODE_KP_4, vk::Numpad4},
    {SDL_SCANCODE_KP_5, vk::Numpad5},
    {SDL_SCANCODE_KP_6, vk::Numpad6},
    {SDL_SCANCODE_KP_7, vk::Numpad7},
    {SDL_SCANCODE_KP_8, vk::Numpad8},
    {SDL_SCANCODE_KP_9, vk::Numpad9},
    {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply},
    {SDL_SCANCODE_KP_PLUS, vk::Add},
    {SDL_SCANCODE_KP_MINUS, vk::Subtract},
    {SDL_SCANCODE_KP_PERIOD, vk::Decimal},
    {SDL_SCANCODE_KP_DIVIDE, vk::Divide},
    {SDL_SCANCODE_SEMICOLON, vk::Oem1},
    {SDL_SCANCODE_EQUALS, vk::OemPlus},
    {SDL_SCANCODE_COMMA, vk::OemComma},
    {SDL_SCANCODE_MINUS, vk::OemMinus},
    {SDL_SCANCODE_PERIOD, vk::OemPeriod},
    {SDL_SCANCODE_SLASH, vk::Oem2},
    {SDL_SCANCODE_GRAVE, vk::Oem3},
    {SDL_SCANCODE_LEFTBRACKET, vk::Oem4},
    {SDL_SCANCODE_BACKSLASH, vk::Oem5},
    {SDL_SCANCODE_RIGHTBRACKET, vk::Oem6},
    {SDL_SCANCODE_APOSTROPHE, vk::Oem7},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::Oem102},
};

} // namespace

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
    // A letter keycode maps by its label: SDLK_b gives 'A' + 1 = 'B'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    // Keypad scancodes are excluded so that they fall through to their Numpad codes in the table.
    if (key >= SDLK_0 && key <= SDLK_9 && !(scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0))
        return key;
    // Keys whose keycode is no Latin letter, as on a Russian layout, fall back to their place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    // F1..F12 are contiguous in both numberings: F12 gives 0x70 + 11 = 0x7B.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return vk::F1 + (scancode - SDL_SCANCODE_F1);
    for (const ScanVk& entry : kByPlace)
        if (entry.scancode == scancode) return entry.vk;
    return 0;
}

std::string TypedTextToCp1251(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const uint8_t lead = uint8_t(utf8[i]);
        // The length comes from the lead byte. A sequence cut short at the end is converted as far
        // as it goes, then dropped by the test below.
        std::size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
        if (i + len > utf8.size()) len = utf8.size() - i;
        const std::string one = Utf8ToCp1251(utf8.substr(i, len));
        i += len;
        // A lone '?' that was not typed as '?' marks a character we cannot show.
        if (one.size() != 1 || (one[0] == '?' && !(len == 1 && lead == '?'))) continue;
        // Control bytes and DEL are dropped here.
        if (uint8_t(one[0]) < 0x20 || one[0] == 0x7F) continue;
        // Example: "Ж" is D0 96, length 2, code point 0x416, byte 0xC6.
        out += one;
    }
    return out;
}

int ControlCharOfKey(int virtualKey) {
    switch (virtualKey) {
    case vk::Return:
        return 13;
    case vk::Back:
        return 8;
    case vk::Escape:
        return 27;
    default:
        return 0;
    }
}

} // namespace vv
