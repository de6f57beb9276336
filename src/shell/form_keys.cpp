// Keys: menu navigation, the questions, pause, the display toggle and the
// typed fields, scene by scene.

#include "net/game_message.h"
#include "shell/form.h"
#include "shell/scene.h"
#include "ui/menu_nav.h"
#include "ui/text_entry.h"

namespace vv {

// The keyboard outside the fish's own steering: menu navigation, the
// questions, pause, the display toggle and the typed fields.

void TForm1::FormKeyDown(int /*key*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {}

void TForm1::CancelExitGame() {
    Scene = scene::Game;
    ShowCursorState(false);
    if (!world.SinglePlayer) {
        // Nothing was held for the question; an intro or the results that
        // came meanwhile run on. Older peers took the cancel for the end of
        // their own pause, intro or results: it is not sent.
        return;
    }
    SendExitCancelled(*this);
    ResumeFromPause();
}

void TForm1::ResumeFromPause() {
    world.PauseFlag = false;
    Timer2.SetEnabled(false);
    // A pause taken during the respawn or level intro would otherwise end
    // with the fish still hidden: the timer that shows it again is stopped.
    ShowLocalFish();
    world.RoundIntro = false;
}

namespace {
bool IsQuestion(std::string_view s) {
    return s == scene::Exit || s == scene::ExitGame || s == scene::Clear || s == scene::Send;
}
} // namespace

void TForm1::FormKeyUp(int key, bool /*shift*/, bool /*ctrl*/, bool alt) {
    // The key that closed a message box about the score server.
    if (text.DialogGuard) {
        if (key == vk::Return || key == vk::Escape || key == vk::Space) text.DialogGuard = false;
        return;
    }
    // Any key leaves the game-over screen.
    if (Scene == scene::GameOver2) {
        Timer3.SetEnabled(false);
        RemoveQuestionDialog();
        EndGame();
        return;
    }
    // Left and Right move like Up and Down.
    if (key == vk::Left) key = vk::Up;
    if (key == vk::Right) key = vk::Down;

    const Screen screen = CurrentScreen();
    // Navigation forgets the pointer and ends typing in the fields; Down
    // keeps the add text, so the selection can move while it is typed.
    if (key == vk::Up || key == vk::Down) {
        const bool up = key == vk::Up;
        if (up) text.EditAddText = false;
        text.EditRounds = text.EditPlayerName = text.EditSessionName = false;
        ClearHoversButLeave(hover); // the options back flag too
        const NavStep step =
            up ? NavigateUp(screen, menu.SelectedItem) : NavigateDown(screen, menu.SelectedItem);
        if (step.beep) Beep();
        menu.SelectedItem = step.selected;
        if (screen == Screen::Menu || screen == Screen::Options ||
            ((screen == Screen::HiScores || screen == Screen::Help) && step.beep))
            ShowSelectedHighlight();
        if (screen == Screen::Lobby || screen == Screen::Room) LobbyNavigated();
    }

    // The key sum wraps at 32 bits.
    text.KeySum += uint32_t(key);

    // Y and N answer the questions.
    if (IsQuestion(Scene)) {
        if (key == 'Y') key = vk::Return;
        if (key == 'N') key = vk::Escape;
    }

    // Escape backs out of where the player is.
    if (key == vk::Escape && !LobbyEscape()) {
        if (Scene == scene::Exit) {
            RemoveQuestionDialog();
            menu.SelectedItem = 7;
            Scene = scene::Menu;
            ShowSelectedHighlight();
        } else if (Scene == scene::ExitGame) {
            RemoveQuestionDialog();
            CancelExitGame();
            return;
        } else if (Scene == scene::Clear) {
            menu.SelectedItem = 1;
            Scene = scene::HiScores;
            RemoveQuestionDialog();
            ShowSelectedHighlight();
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
            hover.OptionsBack = false;
            BuildMainMenu();
        }
    }

    // Alt+Enter switches between window and full screen, on every screen.
    if (alt && key == vk::Return) {
        Settings.Windowed = Settings.Windowed ? 0 : 1;
        ApplyDisplayMode();
    }

    // Pause, by P or the Pause key.
    if ((key == 'P' || key == vk::Pause) && Scene == scene::Game && world.SinglePlayer) {
        if (world.PauseFlag) {
            ResumeFromPause();
        } else {
            world.PauseFlag = true;
            Timer2.SetEnabled(true);
        }
    }

    // F5 asks for the multiplayer score table to be rebuilt.
    if (key == vk::F1 + 4) world.TableDirty = true;

    // The round count takes digit keys; the lobby's names take typed
    // characters (FormKeyPress), so the layout and Shift are the system's.
    if (text.EditRounds) {
        if (const char c = RoundFieldChar(key)) text.RoundsText.Append(c);
        if (key == vk::Back) text.RoundsText.PopBack();
    }
    // The server address.
    LobbyTyped(key);

    // Enter or Space answers and activates.
    if ((key == vk::Return || key == vk::Space) && !alt) {
        const int item = menu.SelectedItem;
        if (Scene == scene::Game) {
            if (Timer2.Enabled() && !world.SinglePlayer && !world.RoundIntro) {
                world.LeaveAfterRound = true;
                world.ExitConfirmed = true;
                EndGame();
            }
        } else if (LobbyEnter(item)) {
            // the lobby's own items and fields
        } else if (Scene == scene::Options) {
            if (item == 1) {
                Settings.Windowed = Settings.Windowed ? 0 : 1;
                ApplyDisplayMode();
            } else if (item == 2) {
                if (Settings.MusicOn) {
                    Settings.MusicOn = 0;
                    platform.music->SongStop(SongHandle);
                } else {
                    OptionsMusicOn();
                }
            } else if (item == 3) {
                Settings.SoundOn = Settings.SoundOn ? 0 : 1;
            } else if (item == 4) {
                text.EditAddText = !text.EditAddText;
            } else if (item == 5) {
                hover.OptionsBack = false;
                BuildMainMenu();
            }
        } else if (Scene == scene::Clear) {
            Beep();
            if (item == 1) ResetHighScores(Settings);
            menu.SelectedItem = 1;
            Scene = scene::HiScores;
            RemoveQuestionDialog();
            ShowSelectedHighlight();
        } else if (Scene == scene::EnterName) {
            Scene = scene::Send; // the dialog stays
        } else if (Scene == scene::Send) {
            AnswerSend();
        } else if (Scene == scene::ExitGame) {
            AnswerExitGame(item == 1);
        } else if (Scene == scene::Exit) {
            if (item == 1) {
                SaveSettings();
                CloseAllowed = true;
                Close();
            } else {
                RemoveQuestionDialog();
                menu.SelectedItem = 7;
                Scene = scene::Menu;
                ShowSelectedHighlight();
            }
        } else {
            menu.ClickNeedsHover = false;
            DXDraw1Click();
        }
    }
}

void TForm1::FormKeyPress(uint8_t& ch) {
    if (text.EditAddText)
        TypeInto(Settings.AddText, ch);
    else if (Scene == scene::EnterName)
        TypeInto(text.EnteredName, ch);
    else if (text.EditSessionName)
        TypeNameInto(Settings.SessionName, ch);
    else if (text.EditPlayerName)
        TypeNameInto(Settings.NetPlayerName, ch);
}

} // namespace vv
