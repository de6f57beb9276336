// The menu screens' input: what Escape, Enter and a click do on the main
// menu, the options, the high scores, the help pages and their questions.

#include "shell/menus_controller.h"

#include <filesystem>
#include <system_error>

#include "platform/keys.h"
#include "shell/form.h"
#include "store/score_submitter.h"
#include "ui/menu_items.h"
#include "ui/scenes.h"

namespace vv {

namespace {
// "moregames.url" in the current directory, handed to the desktop; the
// platform opens a link file by its web address only.
void OpenMoreGames(Shell& shell) {
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::current_path(ec) / "moregames.url";
    if (ec || !std::filesystem::is_regular_file(file, ec)) return;
    shell.Open(file.string());
}
} // namespace

void MenusController::Navigated(const NavStep& step) {
    // On the scores and help a step that stays put (Down on "back") leaves
    // the highlights as they are; the questions draw their answer as text.
    const Screen screen = form_.CurrentScreen();
    if (screen == Screen::Menu || screen == Screen::Options ||
        ((screen == Screen::HiScores || screen == Screen::Help) && step.beep))
        form_.ShowSelectedHighlight();
}

bool MenusController::Escape() {
    TForm1& f = form_;
    switch (f.Scene.Id()) {
    case SceneId::Exit:
        AnswerExit(false);
        break;
    case SceneId::Clear:
        AnswerClear(false);
        break;
    case SceneId::Send:
        f.ShowScoreTable(); // the score is neither stored nor sent
        break;
    case SceneId::Menu:
        f.AskQuestion(SceneId::Exit);
        break;
    case SceneId::Options:
    case SceneId::HiScores:
    case SceneId::Help:
        f.hover.OptionsBack = false;
        f.BuildMainMenu();
        break;
    default:
        break;
    }
    return false;
}

bool MenusController::Enter(int item) {
    TForm1& f = form_;
    switch (f.Scene.Id()) {
    case SceneId::Options:
        EnterOptions(item);
        return true;
    case SceneId::Clear:
        f.Beep();
        AnswerClear(item == answer::Yes);
        return true;
    case SceneId::EnterName:
        f.Scene = SceneId::Send; // the dialog stays
        return true;
    case SceneId::Send:
        f.AnswerSend();
        return true;
    case SceneId::Exit:
        AnswerExit(item == answer::Yes);
        return true;
    default:
        // The main menu, the scores and help act as on a click.
        return false;
    }
}

void MenusController::Click(int item) {
    TForm1& f = form_;
    // Only the screens with items act on a click.
    if (f.CurrentScreen() == Screen::Other) return;
    f.Beep();
    switch (f.Scene.Id()) {
    case SceneId::Exit:
        AnswerExit(item == answer::Yes);
        break;
    case SceneId::Menu:
        ClickMainMenu(item);
        break;
    case SceneId::Options:
        ClickOptions(item);
        break;
    case SceneId::Clear:
        if (item == answer::Yes || item == answer::No) AnswerClear(item == answer::Yes);
        break;
    case SceneId::HiScores:
        ClickHighScores(item);
        break;
    case SceneId::Help:
        ClickHelp(item);
        break;
    case SceneId::Send:
        f.platform.shell->PostKeyUp(vk::Return);
        break;
    default:
        break;
    }
}

void MenusController::ClickMainMenu(int item) {
    TForm1& f = form_;
    switch (item) {
    case main_menu::Start:
        f.StartGame();
        break;
    case main_menu::Options:
        f.BuildOptions();
        break;
    case main_menu::HiScores:
        f.BuildHighScores();
        break;
    case main_menu::Help:
        f.BuildHelp();
        break;
    case main_menu::Visit:
        OpenMoreGames(*f.platform.shell);
        break;
    case main_menu::Exit:
        f.AskQuestion(SceneId::Exit);
        break;
    case main_menu::Network:
        f.OpenLobby();
        break;
    default:
        break;
    }
}

void MenusController::ClickOptions(int item) {
    TForm1& f = form_;
    Settings& s = f.Settings;
    const HoverState& hover = f.hover;
    // The two words of a row each have their own box.
    if (hover.HoverMusicOn) {
        f.OptionsMusicOn();
    } else if (hover.HoverMusicOff) {
        s.MusicOn = 0;
        f.platform.music->SongStop(f.SongHandle);
    } else if (hover.HoverSoundOn) {
        s.SoundOn = 1;
    } else if (hover.HoverSoundOff) {
        s.SoundOn = 0;
    } else if (hover.HoverWindowed) {
        if (!s.Windowed) {
            s.Windowed = 1;
            f.ApplyDisplayMode();
        }
    } else if (hover.HoverFullScreen) {
        if (s.Windowed) {
            s.Windowed = 0;
            f.ApplyDisplayMode();
        }
    } else if (item == options_menu::AddText) {
        f.text.EditAddText = true;
    } else if (item == options_menu::Back) {
        f.SaveSettings();
        // Leaving the options: the back flag must not let the main menu's
        // first click act without a hover.
        f.hover.OptionsBack = false;
        f.BuildMainMenu();
    }
}

void MenusController::EnterOptions(int item) {
    TForm1& f = form_;
    Settings& s = f.Settings;
    switch (item) {
    case options_menu::Display:
        s.Windowed = s.Windowed ? 0 : 1;
        f.ApplyDisplayMode();
        break;
    case options_menu::Music:
        if (s.MusicOn) {
            s.MusicOn = 0;
            f.platform.music->SongStop(f.SongHandle);
        } else {
            f.OptionsMusicOn();
        }
        break;
    case options_menu::Sound:
        s.SoundOn = s.SoundOn ? 0 : 1;
        break;
    case options_menu::AddText:
        f.text.EditAddText = !f.text.EditAddText;
        break;
    case options_menu::Back:
        f.hover.OptionsBack = false;
        f.BuildMainMenu();
        break;
    default:
        break;
    }
}

void MenusController::ClickHighScores(int item) {
    TForm1& f = form_;
    switch (item) {
    case scores_menu::Clear:
        f.AskQuestion(SceneId::Clear);
        break;
    case scores_menu::World:
        f.platform.shell->Open(ScoreTablePageUrl(DefaultScoreServerUrl()));
        break;
    case scores_menu::Back:
        f.BuildMainMenu();
        break;
    default:
        break;
    }
}

void MenusController::ClickHelp(int item) {
    TForm1& f = form_;
    switch (item) {
    case help_menu::Previous:
        if (f.menu.HelpPage > 1) f.ShowHelpPage(f.menu.HelpPage - 1);
        break;
    case help_menu::Next:
        if (f.menu.HelpPage < f.Settings.HelpPages) f.ShowHelpPage(f.menu.HelpPage + 1);
        break;
    case help_menu::Back:
        f.BuildMainMenu();
        break;
    default:
        break;
    }
}

// Yes closes the program, saved; no goes back to the main menu with its top
// item selected.
void MenusController::AnswerExit(bool yes) {
    TForm1& f = form_;
    if (yes) {
        f.SaveSettings();
        f.CloseAllowed = true;
        f.Close();
        return;
    }
    f.RemoveQuestionDialog();
    f.menu.SelectedItem = main_menu::Network;
    f.Scene = SceneId::Menu;
    f.ShowSelectedHighlight();
}

// Yes clears the table in memory (until the next save); either answer goes
// back to the table with its clear item selected.
void MenusController::AnswerClear(bool yes) {
    TForm1& f = form_;
    if (yes) ResetHighScores(f.Settings);
    f.menu.SelectedItem = scores_menu::Clear;
    f.Scene = SceneId::HiScores;
    f.RemoveQuestionDialog();
    f.ShowSelectedHighlight();
}

} // namespace vv
