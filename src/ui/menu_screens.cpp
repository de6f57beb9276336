/*
 * Builds and removes each menu screen's sprites in MenuState's slots: panels and item highlights
 * are spawned from the row tables of menu_items.h and torn down by scene id. Most builders kill a
 * slot's old sprite before spawning, so building a screen again leaves one set. Highlights start
 * hidden, and ShowOnlySelected shows the selected one as the selection moves.
 */
#include "ui/menu_screens.h"

namespace vv {

void KillHighlights(MenuState& menu, int first, int last) {
    for (int i = first; i <= last; ++i)
        KillRef(menu.MenuButtons[size_t(i)]);
}

// Each branch clears only the slots its builder filled: Options slot 1 (its back picture), the
// lobby 1..7, the list screens 1..3, and Help also its page sprite.
void RemoveScreenSprites(MenuState& menu, SceneId scene) {
    if (scene == SceneId::Options) {
        KillHighlights(menu, 1, 1);
        KillRef(menu.OptionsPanel);
    } else if (scene == SceneId::MP) {
        KillHighlights(menu, 1, 7);
        KillRef(menu.LobbyPanel);
    } else if (scene == SceneId::HiScores) {
        KillHighlights(menu, 1, 3);
        KillRef(menu.HiScoresPanel);
    } else if (scene == SceneId::Help) {
        KillHighlights(menu, 1, 3);
        KillRef(menu.HelpPanel);
        KillRef(menu.HelpPageSprite);
    }
}

// With SelectedItem outside 1..count every highlight is hidden; empty slots are skipped.
void ShowOnlySelected(MenuState& menu, int count) {
    for (int i = 1; i <= count; ++i)
        if (TMenuB* b = menu.MenuButtons[size_t(i)].get()) b->Visible = (i == menu.SelectedItem);
}

namespace {
// Highlights 1..N from rows by item number.
template <std::size_t N> void SpawnItems(const MenuCanvas& c, MenuState& menu, const MenuItemRow (&rows)[N]) {
    // Row 0 is the unused placeholder, so a 4-row table such as kScoresItems fills slots 1..3.
    for (std::size_t i = 1; i < N; ++i) {
        KillRef(menu.MenuButtons[i]);
        menu.MenuButtons[i] = Spawn<TMenuB>(c.root, c.pictures, rows[i].x, rows[i].y, rows[i].picture);
    }
}
} // namespace

void CreateMainMenuHighlights(const MenuCanvas& c, MenuState& menu) {
    SpawnItems(c, menu, kMainMenuItems);
}

void CreateOptionsScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.OptionsPanel);
    menu.OptionsPanel = Spawn<TFonB>(c.root, c.pictures, "FonOpt");
    // Rows 1 to 4 are texts with frames; only "back" is a picture.
    menu.MenuButtons[kOptionsBackSlot] =
        Spawn<TMenuB>(c.root, c.pictures, kOptionsBack.x, kOptionsBack.y, kOptionsBack.picture);
}

void CreateHiScoresScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.HiScoresPanel);
    menu.HiScoresPanel = Spawn<TFonB>(c.root, c.pictures, "FonHScr");
    SpawnItems(c, menu, kScoresItems);
}

void CreateHelpScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.HelpPanel);
    menu.HelpPanel = Spawn<TFonB>(c.root, c.pictures, "FonHelp");
    SpawnItems(c, menu, kHelpItems);
    // A freshly built help screen always opens on page 1, which also resets HelpPage.
    ShowHelpPageSprite(c, menu, 1);
}

void ShowHelpPageSprite(const MenuCanvas& c, MenuState& menu, int page) {
    menu.HelpPage = page;
    KillRef(menu.HelpPageSprite);
    menu.HelpPageSprite = Spawn<THlp>(c.root, c.pictures, page);
}

void CreateQuestionDialog(const MenuCanvas& c, MenuState& menu) {
    // Two dialogs stacked would outlive the question: the old one goes first.
    KillRef(menu.QuestionDialog);
    menu.QuestionDialog = Spawn<TAsk>(c.root, c.pictures, "Qtns");
}

} // namespace vv
