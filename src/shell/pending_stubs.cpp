// Stand-ins for the menu sprites, the game start and end, and the player
// fish, so the input handlers can be driven and tested before those land.
// Each keeps the state changes its real counterpart makes; the sprites
// themselves (panels, highlights, dialog, fish) are left out.

#include "platform/cp1251.h"
#include "shell/form.h"
#include "shell/scene.h"

namespace vv {

void TForm1::BuildOptions() {
    menu.MenuReturnItem = menu.SelectedItem;
    menu.SelectedItem = 5;
    Scene = scene::Options;
}

void TForm1::BuildHighScores() {
    menu.MenuReturnItem = menu.SelectedItem;
    menu.SelectedItem = 3;
    Scene = scene::HiScores;
}

void TForm1::BuildHelp() {
    menu.HelpPage = 1;
    menu.MenuReturnItem = menu.SelectedItem;
    menu.SelectedItem = 3;
    Scene = scene::Help;
}

void TForm1::ShowHelpPage(int page) {
    menu.HelpPage = page;
}

void TForm1::AskQuestion(std::string_view questionScene) {
    menu.SelectedItem = 1;
    Scene = questionScene;
}

void TForm1::RemoveQuestionDialog() {}
void TForm1::RemoveScreenSprites() {}
void TForm1::ShowOnlyHighlight(int /*selected*/, int /*count*/) {}
void TForm1::SetHighlightVisible(int /*item*/, bool /*visible*/) {}
void TForm1::ReplaceBackground(std::string_view /*picture*/) {}

ItemSizes TForm1::MenuButtonSizes() const {
    // The sizes of the drawn highlight pictures of each screen.
    ItemSizes s{};
    if (Scene == scene::Menu) {
        for (int i = 1; i <= 7; ++i)
            s[std::size_t(i)] = {420, 52};
    } else if (Scene == scene::Options) {
        s[1] = {170, 46};
    } else if (Scene == scene::HiScores) {
        s[1] = {200, 46}, s[2] = {270, 46}, s[3] = {170, 46};
    } else if (Scene == scene::Help) {
        s[1] = {200, 46}, s[2] = {200, 46}, s[3] = {170, 46};
    }
    return s;
}

void TForm1::StartGame() {
    if (!world.SinglePlayer) return;
    world.FishLimit = 10;
    world.FishSpawnChance = 50;
    world.TableDirty = true;
    world.LeaveAfterRound = false;
    world.Level = 0;
    world.PauseFlag = false;
    world.ExitConfirmed = false;
    ShowCursorState(false);
    StartMusic("Sound\\2.xm");
    menu.MenuReturnItem = 7;
    world.LocalIndex = 0;
    FinalScore = 1;
    Scene = scene::Game;
    // The level intro holds the sea still for the pause timer's interval.
    Timer2.SetEnabled(true);
}

void TForm1::EndGame() {
    ShowCursorState(true);
    world.PauseFlag = true;
    Timer2.SetEnabled(true);
    Timer3.SetEnabled(false);
    if (!world.ExitConfirmed) {
        menu.SelectedItem = 1;
        Scene = scene::ExitGame;
        return;
    }
    world.PauseFlag = false;
    Timer2.SetEnabled(false);
    if (world.SinglePlayer && (FinalScore ^ 1u) > (Settings.HighScores[kHighScoreCount - 1].Score ^ 1u)) {
        Scene = scene::EnterName;
        StartMusic("Sound\\1.xm");
        world.PauseFlag = true;
        Timer2.SetEnabled(true);
        return;
    }
    StartMusic("Sound\\1.xm");
    BuildMainMenu();
}

void TForm1::NudgeLocalFish(int /*dx*/, int /*dy*/) {}
void TForm1::ShowLocalFish() {}

void TForm1::SubmitScore() {
    // No score server is reached yet: the failure path.
    entry.DialogGuard = true;
    ShowMessage(Utf8ToCp1251("Не могу соедениться с сервером!"));
}

} // namespace vv
