// The menu screens: packages and sounds at start-up, the main menu, options,
// high scores, help, the questions, and sending a finished game's score.

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "platform/native_path.h"
#include "shell/form.h"
#include "store/submit_score.h"
#include "ui/lobby_items.h"
#include "ui/menu_screens.h"
#include "ui/scenes.h"
#include "world/rules.h"

namespace vv {

// Start-up steps that belong to the asset packages, the sea background and
// the menu screens.

void TForm1::LoadPackages() {
    DXImageList1.Items.LoadFromFile(ProgramFolder + NativePath("Data\\MData.dxg"));
    GameImgs.Items.LoadFromFile(ProgramFolder + NativePath("Data\\GData.dxg"));
    DXWaveList1.Items.LoadFromFile(ProgramFolder + NativePath("Sound\\GSnd.dxg"));
#ifdef __GLIBC__
    // The packages' bytes are gone, but the allocator keeps the pages they
    // held; hand them back, or the game carries them for its whole run.
    malloc_trim(0);
#endif
}

void TForm1::TuneSounds() {
    DXWaveList1.Items.Find("Beep").SetVolume(-800);
}

void TForm1::CreateMenuBackground() {
    ReplaceBackground(*this, "FonMenu");
}

void TForm1::BuildMainMenu() {
    CloseTransport();
    text.EditAddText = text.EditSessionName = text.EditPlayerName = text.EditRounds = false;
    hover.HoverSessionName = hover.HoverPlayerName = hover.HoverAddText = false;
    hover.HoverYes = hover.HoverNo = false;
    hover.HoverWindowed = hover.HoverFullScreen = false;
    hover.HoverMusicOn = hover.HoverMusicOff = hover.HoverSoundOn = hover.HoverSoundOff = false;
    hover.OptionsBack = false;

    RemoveScreenSprites(menu, Scene.Id());
    CreateMainMenuHighlights(MenuScreenCanvas(), menu);

    menu.SelectedItem = menu.MenuReturnItem;
    text.KeySum = 0;
    ShowOnlySelected(menu, 7);

    menu.ClickNeedsHover = true;
    world.SinglePlayer = true;
    Scene = SceneId::Menu;
}

void TForm1::OpenMenuScreen(void (*create)(const MenuCanvas&, MenuState&), int backItem, SceneId scene) {
    KillHighlights(menu, 1, 7);
    create(MenuScreenCanvas(), menu);
    menu.MenuReturnItem = menu.SelectedItem;
    menu.SelectedItem = backItem;
    Scene = scene;
    ShowSelectedHighlight();
}

void TForm1::BuildOptions() {
    OpenMenuScreen(CreateOptionsScreen, options_menu::Back, SceneId::Options);
}

void TForm1::BuildHighScores() {
    OpenMenuScreen(CreateHiScoresScreen, scores_menu::Back, SceneId::HiScores);
}

void TForm1::BuildHelp() {
    OpenMenuScreen(CreateHelpScreen, help_menu::Back, SceneId::Help);
}

void TForm1::ShowHelpPage(int page) {
    // A settings file may promise more pages than the package holds: the
    // help screen then stops at the last page it has.
    if (!DXImageList1.Items.FindOrNull("Hlp" + std::to_string(page))) return;
    ShowHelpPageSprite(MenuScreenCanvas(), menu, page);
}

void TForm1::AskQuestion(SceneSlot questionScene) {
    menu.SelectedItem = answer::Yes;
    Scene = questionScene;
    CreateQuestionDialog(MenuScreenCanvas(), menu);
}

void TForm1::OpenQuestionDialog() {
    CreateQuestionDialog(MenuScreenCanvas(), menu);
}

void TForm1::RemoveQuestionDialog() {
    KillRef(menu.QuestionDialog);
}

void TForm1::ShowSelectedHighlight() {
    if (Scene == SceneId::Options) {
        // One picture on this screen: "back".
        if (TMenuB* back = menu.MenuButtons[kOptionsBackSlot].get())
            back->Visible = menu.SelectedItem == options_menu::Back;
        return;
    }
    ShowOnlySelected(menu, 7);
    if (Scene == SceneId::MP &&
        (menu.SelectedItem == lobby_menu::SessionName || menu.SelectedItem == lobby_menu::PlayerName)) {
        // The lobby's text fields show their frame, not a highlight.
        if (TMenuB* b = menu.MenuButtons[size_t(menu.SelectedItem)].get()) b->Visible = false;
    }
}

void TForm1::ShowScoreTable() {
    RemoveQuestionDialog();
    ReplaceBackground(*this, "FonMenu");
    menu.MenuReturnItem = main_menu::HiScores;
    BuildMainMenu();
    menu.ClickNeedsHover = false;
    DXDraw1Click();
}

void TForm1::AnswerSend() {
    if (menu.SelectedItem == answer::Yes && !SubmitScore()) return; // the question stays for another try
    InsertHighScore(text.EnteredName.View(), FinalScore);
    ShowScoreTable();
}

bool TForm1::SubmitScore() {
    return SubmitScoreBlocking(IdHTTP1, *platform.display, *platform.shell, text.DialogGuard,
                               text.EnteredName.View(), FinalScore, Settings.AddText.View());
}

void TForm1::CloseTransport() {
    if (!DXPlay1 || !DXPlay1->IsOpen()) return;
    try {
        DXPlay1->CloseSession();
    } catch (...) {
        // Leaving a session must not fail because the session did.
    }
}

} // namespace vv
