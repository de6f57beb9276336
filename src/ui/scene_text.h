#pragma once
// The texts written over the sprites each frame: numbers, names, questions
// and answers of every single-player scene. The main window gathers what they
// show into a view; drawing reads only the view.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "store/settings.h"
#include "ui/input_state.h"
#include "ui/menu_state.h"
#include "ui/results_table.h"
#include "ui/scenes.h"

namespace vv {

struct LobbyTextView;

// What the game screen's texts show of the local fish and the level.
struct HudView {
    uint32_t heldScore = HeldScore(0);
    int level = 0;
    int growCount = 0;
    bool fishProtected = false;
};

struct SceneTextView {
    SceneSlot scene;
    const Settings& settings;
    const MenuState& menu;
    const TextEntryState& text;
    uint8_t frameCounter = 0;
    bool timer2Running = false;
    bool pauseFlag = false;
    bool roundIntro = false;
    bool singlePlayer = true;
    HudView hud;
    // The result of the game that just ended (held form): the name entry shows it.
    uint32_t finalScore = HeldScore(0);
    // A multiplayer game's own texts; none in single player.
    const MultiplayerHud* multiplayer = nullptr;
    // The lobby scenes' own view, while one of them is on show.
    const LobbyTextView* lobby = nullptr;
    // Notices about the session's players, in the room and the round.
    std::vector<std::string> notices{};
};

// The field text with its blinking cursor: "|" appended in half of every 32
// frames (the first half when `firstHalf`, else the second), cut to `cut`
// characters.
std::string WithCursor(std::string_view text, uint8_t frameCounter, bool firstHalf, std::size_t cut);

// The line written at the top while the released key codes add up to 188.
std::string CreditLine();

// Writes the scene's texts. The canvas carries its font and colour from one
// text to the next, so the order of settings is part of the layout.
void DrawSceneTexts(Canvas& canvas, const SceneTextView& view);

// Parts of the above, by scene.
void DrawOptionsTexts(Canvas& canvas, const SceneTextView& view);
void DrawHiScoresTexts(Canvas& canvas, const Settings& settings);
void DrawGameTexts(Canvas& canvas, const SceneTextView& view);

} // namespace vv
