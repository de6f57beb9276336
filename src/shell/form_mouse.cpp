// The pointer: hover highlights, presses, releases and clicks on every
// screen, and the answer to the leave-the-game question.

#include <filesystem>
#include <system_error>

#include "net/game_message.h"
#include "platform/cp1251.h"
#include "shell/form.h"
#include "store/score_submitter.h"
#include "ui/lobby_input.h"
#include "ui/menu_items.h"
#include "ui/scenes.h"

namespace vv {

// The pointer: hover boxes and selection on the menus, steering in a
// single-player game, and the activation of the selected item, which the
// keyboard reaches too.

Screen TForm1::CurrentScreen() const {
    return Scene.Kind();
}

void TForm1::Beep() {
    if (!Settings.SoundOn) return;
    if (TWaveCollectionItem* beep = DXWaveList1.Items.FindOrNull("Beep")) beep->Play(false);
}

void TForm1::DXDraw1MouseDown(int /*button*/, int /*x*/, int /*y*/) {}

void TForm1::DXDraw1MouseMove(int x, int y) {
    if (Scene == SceneId::Game && !Timer2.Enabled() && world.SinglePlayer) {
        // The cursor is read and put back in the picture's own coordinates:
        // warped to the desktop's (400, 300) instead, it could leave the
        // window and steering would end.
        int px = 0, py = 0;
        platform.shell->GetCursorPos(px, py);
        const Input& in = *platform.input;
        auto recentre = [&] { platform.shell->SetCursorPos(400, 300); };
        // A direction already held on the keyboard or joystick wins.
        if (px > 400 && !in.State(kRight)) NudgeLocalFish(+1, 0), recentre();
        if (px < 400 && !in.State(kLeft)) NudgeLocalFish(-1, 0), recentre();
        if (py > 300 && !in.State(kDown)) NudgeLocalFish(0, +1), recentre();
        if (py < 300 && !in.State(kUp)) NudgeLocalFish(0, -1), recentre();
    }

    const int before = menu.SelectedItem;
    // Every flag says where the pointer is now: one left from another screen
    // (the "no" of a question that led back to the menu) would let a click on
    // an empty spot act on whatever item is selected.
    ClearHoversButLeave(hover);
    // The window reports the pointer in the picture's own coordinates in
    // full screen too (scale and bars taken out), so the boxes need no
    // full-screen shift: every box lies over its picture in both modes.

    const Screen screen = CurrentScreen();
    HitResult hit = HitTest(screen, x, y, MenuButtonSizes(), menu.SelectedItem, hover);
    if (screen == Screen::Lobby || screen == Screen::Room) {
        const LobbyHit lobbyHit =
            HitTestLobby(screen, x, y, MenuButtonSizes(), menu.SelectedItem, LobbySessionCount(), hover);
        hit.selected = lobbyHit.selected;
        hit.highlights = true;
        if (lobbyHit.hint) lobby.Hint = RoomHintFor(lobbyHit.hint);
    }
    menu.SelectedItem = hit.selected;
    if (hit.highlights || screen == Screen::Options) ShowSelectedHighlight();
    // The back item stays selected where the pointer left it, so a click
    // anywhere on the screen would go back: it takes the pointer on the item.
    if (screen == Screen::Options) hover.OptionsBack = hit.onOptionsBack;
    if (screen != Screen::Other && menu.SelectedItem != before) Beep();

    if (Scene == SceneId::Game && Timer2.Enabled() && !world.SinglePlayer && !world.RoundIntro)
        hover.HoverLeave = 376 <= x && x <= 424 && 396 <= y && y <= 429;
}

void TForm1::DXDraw1MouseUp(int button, int /*x*/, int /*y*/) {
    // The left button clicks through the window's own click event.
    if (button == 2 && Scene != SceneId::Game) DXDraw1Click();
}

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

void TForm1::DXDraw1Click() {
    text.EditAddText = text.EditSessionName = text.EditPlayerName = false;
    // The game-over screen has no boxes to hover: any click leaves it.
    if (menu.ClickNeedsHover && !AnyHover(hover) && !hover.OptionsBack && Scene != SceneId::GameOver2) return;
    menu.ClickNeedsHover = true;

    if (Scene == SceneId::Game) {
        if (Timer2.Enabled() && !world.SinglePlayer && !world.RoundIntro)
            platform.shell->PostKeyUp(vk::Escape);
        return;
    }
    if (Scene == SceneId::GameOver2) {
        Timer3.SetEnabled(false);
        RemoveQuestionDialog();
        EndGame();
        return;
    }
    // Only the screens with items act on a click.
    if (CurrentScreen() == Screen::Other) return;

    Beep();
    const int item = menu.SelectedItem;
    if (Scene == SceneId::ExitGame) {
        AnswerExitGame(item == answer::Yes);
    } else if (Scene == SceneId::Exit) {
        AnswerExit(item == answer::Yes);
    } else if (Scene == SceneId::Menu) {
        switch (item) {
        case main_menu::Start:
            StartGame();
            break;
        case main_menu::Options:
            BuildOptions();
            break;
        case main_menu::HiScores:
            BuildHighScores();
            break;
        case main_menu::Help:
            BuildHelp();
            break;
        case main_menu::Visit:
            OpenMoreGames(*platform.shell);
            break;
        case main_menu::Exit:
            AskQuestion(SceneId::Exit);
            break;
        case main_menu::Network:
            OpenLobby();
            break;
        default:
            break;
        }
    } else if (Scene == SceneId::MP) {
        LobbyClick(item);
    } else if (Scene == SceneId::MP2) {
        RoomClick(item);
    } else if (Scene == SceneId::Options) {
        // The two words of a row each have their own box.
        if (hover.HoverMusicOn) {
            OptionsMusicOn();
        } else if (hover.HoverMusicOff) {
            Settings.MusicOn = 0;
            platform.music->SongStop(SongHandle);
        } else if (hover.HoverSoundOn) {
            Settings.SoundOn = 1;
        } else if (hover.HoverSoundOff) {
            Settings.SoundOn = 0;
        } else if (hover.HoverWindowed) {
            if (!Settings.Windowed) {
                Settings.Windowed = 1;
                ApplyDisplayMode();
            }
        } else if (hover.HoverFullScreen) {
            if (Settings.Windowed) {
                Settings.Windowed = 0;
                ApplyDisplayMode();
            }
        } else if (item == options_menu::AddText) {
            text.EditAddText = true;
        } else if (item == options_menu::Back) {
            SaveSettings();
            // Leaving the options: the back flag must not let the main menu's
            // first click act without a hover.
            hover.OptionsBack = false;
            BuildMainMenu();
        }
    } else if (Scene == SceneId::Clear) {
        if (item == answer::Yes || item == answer::No) AnswerClear(item == answer::Yes);
    } else if (Scene == SceneId::HiScores) {
        switch (item) {
        case scores_menu::Clear:
            AskQuestion(SceneId::Clear);
            break;
        case scores_menu::World:
            platform.shell->Open(ScoreTablePageUrl(DefaultScoreServerUrl()));
            break;
        case scores_menu::Back:
            BuildMainMenu();
            break;
        default:
            break;
        }
    } else if (Scene == SceneId::Help) {
        switch (item) {
        case help_menu::Previous:
            if (menu.HelpPage > 1) ShowHelpPage(menu.HelpPage - 1);
            break;
        case help_menu::Next:
            if (menu.HelpPage < Settings.HelpPages) ShowHelpPage(menu.HelpPage + 1);
            break;
        case help_menu::Back:
            BuildMainMenu();
            break;
        default:
            break;
        }
    } else if (Scene == SceneId::Send) {
        platform.shell->PostKeyUp(vk::Return);
    }
}

// Yes closes the program, saved; no goes back to the main menu with its top
// item selected.
void TForm1::AnswerExit(bool yes) {
    if (yes) {
        SaveSettings();
        CloseAllowed = true;
        Close();
        return;
    }
    RemoveQuestionDialog();
    menu.SelectedItem = main_menu::Network;
    Scene = SceneId::Menu;
    ShowSelectedHighlight();
}

// Yes clears the table in memory (until the next save); either answer goes
// back to the table with its clear item selected.
void TForm1::AnswerClear(bool yes) {
    if (yes) ResetHighScores(Settings);
    menu.SelectedItem = scores_menu::Clear;
    Scene = SceneId::HiScores;
    RemoveQuestionDialog();
    ShowSelectedHighlight();
}

// Yes leaves the game for good; no resumes it exactly where it froze.
void TForm1::AnswerExitGame(bool yes) {
    RemoveQuestionDialog();
    if (yes) {
        world.ExitConfirmed = true;
        Timer2.SetEnabled(false);
        world.PauseFlag = false;
        EndGame();
    } else {
        CancelExitGame();
    }
}

} // namespace vv
