// What a game asks of the sea world: its HUD, the player fish, the levels,
// and what the pointer and the pause ask of the local fish.

#include "shell/form.h"
#include "world/player.h"
#include "world/rules.h"

namespace vv {

std::optional<uint32_t> TForm1::LocalFishHeldScore() {
    if (const TPlayer* fish = world.LocalFish()) return uint32_t(fish->Score);
    return std::nullopt;
}

HudView TForm1::GameHud() {
    HudView hud;
    hud.level = world.Level;
    if (const TPlayer* fish = world.LocalFish()) {
        hud.heldScore = uint32_t(fish->Score);
        hud.growCount = fish->GrowCount;
        hud.fishProtected = fish->Protected;
    } else {
        hud.heldScore = FinalScore;
    }
    return hud;
}

void TForm1::NudgeLocalFish(int dx, int dy) {
    TPlayer* fish = world.LocalFish();
    if (!fish) return;
    if (dx != 0) {
        fish->NudgeLeft = dx < 0;
        fish->NudgeRight = dx > 0;
    }
    if (dy != 0) {
        fish->NudgeUp = dy < 0;
        fish->NudgeDown = dy > 0;
    }
}

void TForm1::ShowLocalFish() {
    if (TPlayer* fish = world.LocalFish()) fish->Shown = true;
}

} // namespace vv
