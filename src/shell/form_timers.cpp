#include "shell/form.h"
#include "shell/scene.h"

namespace vv {

// The paralysis window is one shot.
void TForm1::Timer1Timer() {
    Timer1.SetEnabled(false);
}

void TForm1::Timer2Timer() {
    // A multiplayer round is over and its results are showing: the timer keeps
    // ticking until the next round's intro or the game is left.
    if (!world.SinglePlayer && Scene == scene::Game && !world.RoundIntro) return;
    // A pause lasts until the player resumes.
    if (world.PauseFlag) return;
    Timer2.SetEnabled(false);
    // The local player fish becomes visible again here, with the sea world.
    Scene = scene::Game;
    world.RoundIntro = false;
}

// Keeps ticking until the game-over screen is left.
void TForm1::Timer3Timer() {
    Scene = scene::GameOver2;
}

} // namespace vv
