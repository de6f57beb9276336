#pragma once
// The state the mouse and key handlers keep between events: hover flags, the
// edit flags of the typed fields and their buffers, the key sum and the guard
// that swallows the key closing a message box.

#include <cstdint>

#include "platform/short_string.h"
#include "ui/hover_flags.h"

namespace vv {

struct EntryState {
    HoverFlags hover;
    // The options back highlight's visibility, taken as one more hover flag
    // by the click gate.
    bool OptionsBackFlag = false;

    bool EditAddText = false;
    bool EditSessionName = false;
    bool EditPlayerName = false;
    bool EditRounds = false;

    // Set while a message box about the score server is up: the key that
    // closes the box is not for the game.
    bool DialogGuard = false;
    uint32_t KeySum = 0; // wraps

    ShortString<10> EnteredName; // kept from one game to the next
    ShortString<2> RoundsText;

    void ClearEditFlags() { EditAddText = EditSessionName = EditPlayerName = EditRounds = false; }

    // What showing the main menu forgets: every field leaves edit mode, the
    // box flags of the fields, answers and choices drop, the key sum restarts.
    void ResetForMainMenu() {
        ClearEditFlags();
        hover.HoverSessionName = hover.HoverPlayerName = false;
        hover.HoverAddText = false;
        hover.HoverYes = hover.HoverNo = false;
        hover.HoverWindowed = hover.HoverFullScreen = false;
        hover.HoverMusicOn = hover.HoverMusicOff = hover.HoverSoundOn = hover.HoverSoundOff = false;
        // Leaving the options screen: its back flag must not let the first
        // click on the main menu act without a hover.
        OptionsBackFlag = false;
        KeySum = 0;
    }
};

} // namespace vv
