#pragma once
// The blocking part of the game's score submission, apart from the menus so
// the main window's submit routine stays a thin layer: show the wait notice,
// run both requests, and on failure show the message with the key guard up.

#include <cstdint>
#include <string_view>

namespace vv {

class Display;
class Shell;
class ScoreSubmitter;

// `heldScore` is the fish's score in its held form (score XOR 1); the server
// gets the plain one. Returns true when the server took the result: the caller
// then stores it in the local table and shows the high-score screen. On
// failure the message box has been shown and nothing else changed, so the
// player can try again, answer no, or leave.
bool SubmitScoreBlocking(ScoreSubmitter& submitter, Display& display, Shell& shell, bool& dialogGuard,
                         std::string_view enteredName, uint32_t heldScore, std::string_view addText);

} // namespace vv
