#pragma once
// What the pointer was over at its last move: one flag per hit box. A click
// that needs a hover acts only while one of these (or the options back flag)
// is true.

#include <array>

namespace vv {

struct HoverFlags {
    std::array<bool, 8> HoverItem{}; // HoverItem[1..7]; [0] unused
    bool HoverYes = false;
    bool HoverNo = false;
    bool HoverWindowed = false;
    bool HoverFullScreen = false;
    bool HoverMusicOn = false;
    bool HoverMusicOff = false;
    bool HoverSoundOn = false;
    bool HoverSoundOff = false;
    bool HoverAddText = false;
    bool HoverSessionName = false;
    bool HoverPlayerName = false;
    bool HoverSessionRow = false;
    bool HoverLeave = false;

    bool Any() const {
        for (bool b : HoverItem)
            if (b) return true;
        return HoverYes || HoverNo || HoverWindowed || HoverFullScreen || HoverMusicOn || HoverMusicOff ||
               HoverSoundOn || HoverSoundOff || HoverAddText || HoverSessionName || HoverPlayerName ||
               HoverSessionRow || HoverLeave;
    }
    // A navigation key forgets where the pointer was, but not the leave box
    // of the round results, which only the pointer itself can change.
    void ClearAllButLeave() {
        const bool leave = HoverLeave;
        *this = HoverFlags{};
        HoverLeave = leave;
    }
};

} // namespace vv
