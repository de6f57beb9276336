// The three interval timers' handlers: the paralysis window, the pause and
// the intro, and the game-over screen.

#include "shell/form.h"
#include "ui/scenes.h"
#include "world/player.h"

namespace vv {

// The paralysis window is one shot.
void TForm1::Timer1Timer() {
    Timer1.SetEnabled(false);
}

void TForm1::Timer2Timer() {
    // A multiplayer round is over and its results are showing: the timer keeps
    // ticking until the next round's intro or the game is left.
    if (!world.SinglePlayer && Scene == SceneId::Game && !world.RoundIntro) return;
    // A pause lasts until the player resumes.
    if (world.PauseFlag) return;
    Timer2.SetEnabled(false);
    if (TPlayer* local = world.LocalFish()) local->Shown = true;
    Scene = SceneId::Game;
    world.RoundIntro = false;
}

// Keeps ticking until the game-over screen is left.
void TForm1::Timer3Timer() {
    Scene = SceneId::GameOver2;
}

} // namespace vv
