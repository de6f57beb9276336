// Keys: menu navigation, the questions, pause, the display toggle and the
// typed fields, scene by scene.

#include "net/game_message.h"
#include "shell/form.h"
#include "ui/menu_items.h"
#include "ui/menu_nav.h"
#include "ui/scenes.h"
#include "ui/text_entry.h"

namespace vv {

// The keyboard outside the fish's own steering: menu navigation, the
// questions, pause, the display toggle and the typed fields.

ScreenController* TForm1::ControllerOf(SceneId scene) {
    switch (scene) {
    case SceneId::None:
    case SceneId::Menu:
    case SceneId::Options:
    case SceneId::HiScores:
    case SceneId::Help:
    case SceneId::Send:
    case SceneId::Clear:
    case SceneId::Exit:
    case SceneId::EnterName:
        return &menusController_;
    case SceneId::MP:
    case SceneId::MP2:
    case SceneId::EnterIP:
        return &lobbyController_;
    default:
        return nullptr;
    }
}

void TForm1::FormKeyDown(int /*key*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {}

void TForm1::CancelExitGame() {
    Scene = SceneId::Game;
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

void TForm1::FormKeyUp(int key, bool /*shift*/, bool /*ctrl*/, bool alt) {
    // The key that closed a message box about the score server.
    if (text.DialogGuard) {
        if (key == vk::Return || key == vk::Escape || key == vk::Space) text.DialogGuard = false;
        return;
    }
    // Any key leaves the game-over screen.
    if (Scene == SceneId::GameOver2) {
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
        if (ScreenController* c = ControllerOf(Scene.Id())) c->Navigated(step);
    }

    // The key sum wraps at 32 bits.
    text.KeySum += uint32_t(key);

    // Y and N answer the questions.
    if (screen == Screen::Question) {
        if (key == 'Y') key = vk::Return;
        if (key == 'N') key = vk::Escape;
    }

    // Escape backs out of where the player is.
    if (key == vk::Escape) {
        if (Scene == SceneId::ExitGame) {
            RemoveQuestionDialog();
            CancelExitGame();
            return;
        } else if (Scene == SceneId::Game) {
            if (!Timer2.Enabled()) {
                EndGame();
            } else if (world.PauseFlag) {
                ResumeFromPause();
            } else if (!world.SinglePlayer && !world.RoundIntro) {
                world.LeaveAfterRound = true;
                world.ExitConfirmed = true;
                EndGame();
            }
        } else if (ScreenController* c = ControllerOf(Scene.Id())) {
            if (c->Escape()) return;
        }
    }

    // Alt+Enter switches between window and full screen, on every screen.
    if (alt && key == vk::Return) {
        Settings.Windowed = Settings.Windowed ? 0 : 1;
        ApplyDisplayMode();
    }

    // Pause, by P or the Pause key.
    if ((key == 'P' || key == vk::Pause) && Scene == SceneId::Game && world.SinglePlayer) {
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
    // The screen's own keys: the server address.
    if (ScreenController* c = ControllerOf(Scene.Id())) c->Key(key);

    // Enter or Space answers and activates.
    if ((key == vk::Return || key == vk::Space) && !alt) {
        const int item = menu.SelectedItem;
        if (Scene == SceneId::Game) {
            if (Timer2.Enabled() && !world.SinglePlayer && !world.RoundIntro) {
                world.LeaveAfterRound = true;
                world.ExitConfirmed = true;
                EndGame();
            }
        } else if (Scene == SceneId::ExitGame) {
            AnswerExitGame(item == answer::Yes);
        } else if (ScreenController* c = ControllerOf(Scene.Id()); !c || !c->Enter(item)) {
            menu.ClickNeedsHover = false;
            DXDraw1Click();
        }
    }
}

void TForm1::FormKeyPress(uint8_t& ch) {
    if (text.EditAddText)
        TypeInto(Settings.AddText, ch);
    else if (Scene == SceneId::EnterName)
        TypeInto(text.EnteredName, ch);
    else if (text.EditSessionName)
        TypeNameInto(Settings.SessionName, ch);
    else if (text.EditPlayerName)
        TypeNameInto(Settings.NetPlayerName, ch);
}

} // namespace vv
