#include "net/game_message.h"
#include "shell/form.h"
#include "shell/scene.h"
#include "ui/menu_nav.h"
#include "ui/text_entry.h"

namespace vv {

// The keyboard outside the fish's own steering: menu navigation, the
// questions, pause, the display toggle and the typed fields.

void TForm1::FormKeyDown(int /*key*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {}

void TForm1::ResumeFromPause() {
    world.PauseFlag = false;
    Timer2.SetEnabled(false);
    // A pause taken during the respawn or level intro would otherwise end
    // with the fish still hidden: the timer that shows it again is stopped.
    ShowLocalFish();
    world.RoundIntro = false;
}

void TForm1::ShowScoreTable() {
    RemoveQuestionDialog();
    ReplaceBackground("FonMenu");
    menu.MenuReturnItem = 3;
    BuildMainMenu();
    menu.ClickNeedsHover = false;
    DXDraw1Click();
}

namespace {
bool IsQuestion(std::string_view s) {
    return s == scene::Exit || s == scene::ExitGame || s == scene::Clear || s == scene::Send;
}
} // namespace

void TForm1::FormKeyUp(int key, bool shift, bool /*ctrl*/, bool alt) {
    // 1. The key that closed a message box about the score server.
    if (entry.DialogGuard) {
        if (key == vk::Return || key == vk::Escape || key == vk::Space) entry.DialogGuard = false;
        return;
    }
    // 2. Any key leaves the game-over screen.
    if (Scene == scene::GameOver2) {
        Timer3.SetEnabled(false);
        RemoveQuestionDialog();
        EndGame();
        return;
    }
    // 3. Left and Right move like Up and Down.
    if (key == vk::Left) key = vk::Up;
    if (key == vk::Right) key = vk::Down;

    const Screen screen = CurrentScreen();
    // 4, 5. Navigation.
    if (key == vk::Up || key == vk::Down) {
        const bool up = key == vk::Up;
        if (up) entry.EditAddText = false;
        entry.EditRounds = entry.EditPlayerName = entry.EditSessionName = false;
        entry.hover.ClearAllButLeave();
        entry.OptionsBackFlag = false;
        const NavStep step =
            up ? NavigateUp(screen, menu.SelectedItem) : NavigateDown(screen, menu.SelectedItem);
        if (step.beep) Beep();
        menu.SelectedItem = step.selected;
        if (screen == Screen::Menu) ShowOnlyHighlight(menu.SelectedItem, 7);
        if ((screen == Screen::HiScores || screen == Screen::Help) && step.beep)
            ShowOnlyHighlight(menu.SelectedItem, 3);
        if (screen == Screen::Options) SetHighlightVisible(1, menu.SelectedItem == 5);
    }

    // 6. The key sum wraps at 32 bits.
    entry.KeySum += uint32_t(key);

    // 7. Y and N answer the questions.
    if (IsQuestion(Scene)) {
        if (key == 'Y') key = vk::Return;
        if (key == 'N') key = vk::Escape;
    }

    // 8. Escape.
    if (key == vk::Escape) {
        if (Scene == scene::Exit) {
            RemoveQuestionDialog();
            menu.SelectedItem = 7;
            ShowOnlyHighlight(7, 7);
            Scene = scene::Menu;
        } else if (Scene == scene::ExitGame) {
            Scene = scene::Game;
            ShowCursorState(false);
            RemoveQuestionDialog();
            SendGameMessage(msg::ExitCancelled, 0, 0, 0);
            ResumeFromPause();
            return;
        } else if (Scene == scene::Clear) {
            menu.SelectedItem = 1;
            Scene = scene::HiScores;
            RemoveQuestionDialog();
            ShowOnlyHighlight(1, 3);
        } else if (Scene == scene::Send) {
            ShowScoreTable(); // the score is neither stored nor sent
        } else if (Scene == scene::Menu) {
            AskQuestion(scene::Exit);
        } else if (Scene == scene::Game) {
            if (!Timer2.Enabled()) {
                EndGame();
            } else if (world.PauseFlag) {
                ResumeFromPause();
            } else if (!world.SinglePlayer && !world.RoundIntro) {
                world.LeaveAfterRound = true;
                world.ExitConfirmed = true;
                EndGame();
            }
        } else if (Scene == scene::Options || Scene == scene::HiScores || Scene == scene::Help) {
            entry.OptionsBackFlag = false;
            BuildMainMenu();
        }
    }

    // 9. Alt+Enter switches between window and full screen, on every screen.
    if (alt && key == vk::Return) {
        Settings.Windowed = Settings.Windowed ? 0 : 1;
        ApplyDisplayMode();
    }

    // 10. Pause, by P or the Pause key.
    if ((key == 'P' || key == vk::Pause) && Scene == scene::Game && world.SinglePlayer) {
        if (world.PauseFlag) {
            ResumeFromPause();
        } else {
            world.PauseFlag = true;
            Timer2.SetEnabled(true);
        }
    }

    // 11. F5 asks for the multiplayer score table to be rebuilt.
    if (key == vk::F1 + 4) world.TableDirty = true;

    // 12-14. The lobby's typed fields.
    const bool upper = shift || platform.shell->CapsLock();
    if (const char c = NameFieldChar(key, upper)) {
        if (entry.EditSessionName)
            Settings.SessionName.Append(c);
        else if (entry.EditPlayerName)
            Settings.NetPlayerName.Append(c);
    }
    if (entry.EditRounds)
        if (const char c = RoundFieldChar(key)) entry.RoundsText.Append(c);
    if (key == vk::Back) {
        if (entry.EditSessionName) Settings.SessionName.PopBack();
        if (entry.EditPlayerName) Settings.NetPlayerName.PopBack();
        if (entry.EditRounds) entry.RoundsText.PopBack();
    }

    // 17. Enter or Space answers and activates.
    if ((key == vk::Return || key == vk::Space) && !alt) {
        const int item = menu.SelectedItem;
        if (Scene == scene::Game) {
            if (Timer2.Enabled() && !world.SinglePlayer && !world.RoundIntro) {
                world.LeaveAfterRound = true;
                world.ExitConfirmed = true;
                EndGame();
            }
        } else if (Scene == scene::Options) {
            if (item == 1) {
                Settings.Windowed = Settings.Windowed ? 0 : 1;
                ApplyDisplayMode();
            } else if (item == 2) {
                if (Settings.MusicOn) {
                    Settings.MusicOn = 0;
                    platform.music->SongStop(SongHandle);
                } else {
                    Settings.MusicOn = 1;
                    if (SongHandle != 0)
                        platform.music->SongPlay(SongHandle);
                    else
                        StartMusic("Sound\\1.xm");
                }
            } else if (item == 3) {
                Settings.SoundOn = Settings.SoundOn ? 0 : 1;
            } else if (item == 4) {
                entry.EditAddText = !entry.EditAddText;
            } else if (item == 5) {
                entry.OptionsBackFlag = false;
                BuildMainMenu();
            }
        } else if (Scene == scene::Clear) {
            Beep();
            if (item == 1) ResetHighScores(Settings);
            menu.SelectedItem = 1;
            Scene = scene::HiScores;
            RemoveQuestionDialog();
            ShowOnlyHighlight(1, 3);
        } else if (Scene == scene::EnterName) {
            Scene = scene::Send; // the dialog stays
        } else if (Scene == scene::Send) {
            if (item == 1) {
                SubmitScore();
            } else {
                InsertHighScore(entry.EnteredName.View(), FinalScore);
                ShowScoreTable();
            }
        } else if (Scene == scene::ExitGame) {
            if (item == 1) {
                world.ExitConfirmed = true;
                Timer2.SetEnabled(false);
                world.PauseFlag = false;
                RemoveQuestionDialog();
                EndGame();
            } else {
                Scene = scene::Game;
                ShowCursorState(false);
                RemoveQuestionDialog();
                SendGameMessage(msg::ExitCancelled, 0, 0, 0);
                ResumeFromPause();
            }
        } else if (Scene == scene::Exit) {
            if (item == 1) {
                SaveSettings();
                CloseAllowed = true;
                Close();
            } else {
                RemoveQuestionDialog();
                menu.SelectedItem = 7;
                ShowOnlyHighlight(7, 7);
                Scene = scene::Menu;
            }
        } else {
            menu.ClickNeedsHover = false;
            DXDraw1Click();
        }
    }
}

void TForm1::FormKeyPress(uint8_t& ch) {
    if (entry.EditAddText)
        TypeInto(Settings.AddText, ch);
    else if (Scene == scene::EnterName)
        TypeInto(entry.EnteredName, ch);
}

} // namespace vv
