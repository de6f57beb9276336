/*
 * Checks the key_map translations that the display uses. SDL key events become Windows-style
 * virtual key codes, typed UTF-8 text becomes Windows-1251 bytes, and a few keys also type a
 * control character.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "platform/key_map.h"
#include "platform/keys.h"

namespace vv {
namespace {

// A letter is taken by its label when the label is a Latin letter, as on AZERTY, and otherwise by
// its place on the keyboard, as with the Russian letter or the AZERTY digit row. Keypad Enter
// shares Return, right Shift maps to the plain Shift code, and keys with no mapping give 0.
TEST(KeyMap, SdlKeysBecomeVirtualKeys) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        SDL_Scancode scancode;
        int vk;
    } cases[] = {
        {"letter", SDLK_w, SDL_SCANCODE_W, 'W'},
        {"digit", SDLK_7, SDL_SCANCODE_7, '7'},
        {"zero after nine in SDL's order", SDLK_0, SDL_SCANCODE_0, '0'},
        {"Russian layout letter by place", 0x446 /* ц */, SDL_SCANCODE_W, 'W'},
        {"AZERTY letter by label", SDLK_a, SDL_SCANCODE_Q, 'A'},
        {"AZERTY digit row by place", SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},
        {"arrow", SDLK_UP, SDL_SCANCODE_UP, vk::Up},
        {"arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, vk::Left},
        {"keypad 8", SDLK_KP_8, SDL_SCANCODE_KP_8, vk::Numpad8},
        {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, vk::Numpad0},
        {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, vk::Return},
        {"keypad minus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, vk::Subtract},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, vk::F1},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, vk::F12},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, vk::Escape},
        {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, vk::Return},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, vk::Back},
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, vk::Pause},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, vk::Space},
        {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, vk::Shift},
        {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, vk::Capital},
        {"full stop", SDLK_PERIOD, SDL_SCANCODE_PERIOD, vk::OemPeriod},
        {"no code", SDLK_MUTE, SDL_SCANCODE_MUTE, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scancode), c.vk) << c.what;
}

TEST(KeyMap, TypedTextBecomesOneCp1251CharacterEach) {
    EXPECT_EQ(TypedTextToCp1251("a"), "a");
    EXPECT_EQ(TypedTextToCp1251("Жё?"), Utf8ToCp1251("Жё?"));
    // № has a single-byte form in Windows-1251.
    EXPECT_EQ(TypedTextToCp1251("№"), "\xB9");
    // Characters with no Windows-1251 form are dropped, not typed as '?'.
    EXPECT_EQ(TypedTextToCp1251("a中b😀"), "ab");
    // Broken UTF-8 and control characters type nothing.
    EXPECT_EQ(TypedTextToCp1251("\xD0"), "");
    EXPECT_EQ(TypedTextToCp1251("\t\x7F"), "");
}

// Only these three keys give a character code; all others give 0, which is why Return also yields
// a Char event in the display test.
TEST(KeyMap, OnlyReturnBackAndEscapeTypeACharacter) {
    EXPECT_EQ(ControlCharOfKey(vk::Return), 13);
    EXPECT_EQ(ControlCharOfKey(vk::Back), 8);
    EXPECT_EQ(ControlCharOfKey(vk::Escape), 27);
    EXPECT_EQ(ControlCharOfKey('A'), 0);
    EXPECT_EQ(ControlCharOfKey(vk::Delete), 0);
}

} // namespace
} // namespace vv
