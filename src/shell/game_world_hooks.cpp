// What a game asks of the sea world: its HUD, the player fish, the levels.
// Each hook makes the sea world's own sprites once they exist; until then a
// game runs on an empty sea with the menus' own background.

#include "shell/form.h"

namespace vv {

void TForm1::CreateGameHud() {}

void TForm1::CreateLocalFish() {}

void TForm1::StartLevel() {
    // The level intro: the level number shows while Timer2 runs.
    ++world.Level;
    Timer2.SetEnabled(true);
}

std::optional<uint32_t> TForm1::LocalFishHeldScore() {
    return std::nullopt;
}

void TForm1::KillPlayerFish(int /*last*/) {}

void TForm1::KillGameHud() {}

HudView TForm1::GameHud() {
    HudView hud;
    hud.heldScore = FinalScore;
    hud.level = world.Level;
    return hud;
}

} // namespace vv
