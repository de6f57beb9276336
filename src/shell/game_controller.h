#pragma once
// The game's input: the sea in play, the leave question over it, the
// player fish's bones sinking and the game-over screen; and what the other
// players' messages do to the round.

#include "net/game_message.h"
#include "shell/screen_controller.h"

namespace vv {

class TPlayer;

class GameController final : public ScreenController {
  public:
    using ScreenController::ScreenController;

    void PointerMoved(int x, int y, HitResult& hit) override;
    bool KeyFirst(int key) override;
    bool Escape() override;
    void Key(int key) override;
    bool Enter(int item) override;
    void Click(int item) override;

    // A checked message of the round from the player at `sender`, whose fish
    // is `fish`; false for a kind the room handles.
    bool Receive(int sender, TPlayer& fish, const CheckedMessage& checked);

  private:
    // A multiplayer round's results are up: the leave keys and box act.
    bool ResultsUp() const;
    // Leaves the results for good, as the leave box does.
    void LeaveResults();
    void LeaveGameOver();
};

} // namespace vv
