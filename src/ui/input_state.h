#pragma once
// The text fields being typed and the mouse's hover flags: what the key and
// mouse handlers keep between events and the scene texts read back.

#include <cstdint>

#include "platform/short_string.h"

namespace vv {

struct TextEntryState {
    // Which field takes typed characters.
    bool EditAddText = false;
    bool EditSessionName = false;
    bool EditPlayerName = false;
    bool EditRounds = false;
    // The high-score name: empty at start-up and kept from game to game.
    ShortString<10> EnteredName;
    ShortString<2> RoundsText;
    ShortString<15> IpText;
    uint8_t IpOctetDigits = 0;
    uint8_t IpDots = 0;
    // The address dialog opens with the last address selected: the first
    // key typed replaces it instead of going on its end.
    bool IpSelected = false;
    // Swallows the key release that closes the server-failure message.
    bool DialogGuard = false;
    // Sum of the key codes released since the main menu was built; wraps.
    uint32_t KeySum = 0;
};

// True while the pointer was inside the box at the last move.
struct HoverState {
    bool HoverItem[8] = {}; // 1..7
    bool HoverYes = false, HoverNo = false;
    bool HoverWindowed = false, HoverFullScreen = false;
    bool HoverMusicOn = false, HoverMusicOff = false;
    bool HoverSoundOn = false, HoverSoundOff = false;
    bool HoverAddText = false;
    bool HoverSessionName = false, HoverPlayerName = false, HoverAnnounce = false;
    bool HoverSessionRow = false;
    bool HoverLeave = false;
    int HoveredSessionRow = 0;
    // On the options screen: whether the back highlight shows, counted as a hover.
    bool OptionsBack = false;
};

} // namespace vv
