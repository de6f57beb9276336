#include "ui/menu_screens.h"

namespace vv {

void KillHighlights(MenuState& menu, int first, int last) {
    for (int i = first; i <= last; ++i)
        KillRef(menu.MenuButtons[size_t(i)]);
}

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

void ShowOnlySelected(MenuState& menu, int count) {
    for (int i = 1; i <= count; ++i)
        if (TMenuB* b = menu.MenuButtons[size_t(i)].get()) b->Visible = (i == menu.SelectedItem);
}

void CreateMainMenuHighlights(const MenuCanvas& c, MenuState& menu) {
    for (int i = 1; i <= 7; ++i) {
        const MenuItemPlace& p = kMainMenuItems[i];
        KillRef(menu.MenuButtons[size_t(i)]);
        menu.MenuButtons[size_t(i)] = Spawn<TMenuB>(c.root, c.pictures, p.x, p.y, p.picture);
    }
}

void CreateOptionsScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.OptionsPanel);
    menu.OptionsPanel = Spawn<TFonB>(c.root, c.pictures, "FonOpt");
    // Rows 1 to 4 are texts with frames; only "back" (item 5) is a picture,
    // and it lives in the first slot.
    menu.MenuButtons[1] = Spawn<TMenuB>(c.root, c.pictures, 24, 466, "OptBack");
}

void CreateHiScoresScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.HiScoresPanel);
    menu.HiScoresPanel = Spawn<TFonB>(c.root, c.pictures, "FonHScr");
    menu.MenuButtons[1] = Spawn<TMenuB>(c.root, c.pictures, 21, 461, "Clear");
    menu.MenuButtons[2] = Spawn<TMenuB>(c.root, c.pictures, 243, 459, "World");
    menu.MenuButtons[3] = Spawn<TMenuB>(c.root, c.pictures, 24, 518, "HScrBack");
}

void CreateHelpScreen(const MenuCanvas& c, MenuState& menu) {
    KillRef(menu.HelpPanel);
    menu.HelpPanel = Spawn<TFonB>(c.root, c.pictures, "FonHelp");
    menu.MenuButtons[1] = Spawn<TMenuB>(c.root, c.pictures, 27, 462, "Previos");
    menu.MenuButtons[2] = Spawn<TMenuB>(c.root, c.pictures, 346, 465, "Next");
    menu.MenuButtons[3] = Spawn<TMenuB>(c.root, c.pictures, 24, 526, "HelpBack");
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
