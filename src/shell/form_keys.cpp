// Keys: what every screen shares (the navigation step, the key sum, the
// questions' Y and N, the display toggle, the typed fields), then the
// controller of the scene on show; which controller that is; and the way
// back into the sea from a pause or the leave question.

#include "net/game_message.h"
#include "shell/form.h"
#include "ui/menu_nav.h"
#include "ui/scenes.h"
#include "ui/text_entry.h"

namespace vv {

ScreenController& TForm1::ControllerOf(SceneId scene) {
    switch (scene) {
    case SceneId::MP:
    case SceneId::MP2:
    case SceneId::EnterIP:
        return lobbyController_;
    case SceneId::Game:
    case SceneId::ExitGame:
    case SceneId::Scelet:
    case SceneId::GameOver2:
        return gameController_;
    case SceneId::None:
    case SceneId::Menu:
    case SceneId::Options:
    case SceneId::HiScores:
    case SceneId::Help:
    case SceneId::Send:
    case SceneId::Clear:
    case SceneId::Exit:
    case SceneId::EnterName:
        break;
    }
    return menusController_;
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
    if (ControllerOf(Scene.Id()).KeyFirst(key)) return;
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
        ControllerOf(Scene.Id()).Navigated(step);
    }

    // The key sum wraps at 32 bits.
    text.KeySum += uint32_t(key);

    // Y and N answer the questions.
    if (screen == Screen::Question) {
        if (key == 'Y') key = vk::Return;
        if (key == 'N') key = vk::Escape;
    }

    // Escape backs out of where the player is.
    if (key == vk::Escape && ControllerOf(Scene.Id()).Escape()) return;

    // Alt+Enter switches between window and full screen, on every screen.
    if (alt && key == vk::Return) {
        Settings.Windowed = Settings.Windowed ? 0 : 1;
        ApplyDisplayMode();
    }

    // F5 asks for the multiplayer score table to be rebuilt.
    if (key == vk::F1 + 4) world.TableDirty = true;

    // The round count takes digit keys; the lobby's names take typed
    // characters (FormKeyPress), so the layout and Shift are the system's.
    if (text.EditRounds) {
        if (const char c = RoundFieldChar(key)) text.RoundsText.Append(c);
        if (key == vk::Back) text.RoundsText.PopBack();
    }
    // The screen's own keys: pause, the server address.
    ControllerOf(Scene.Id()).Key(key);

    // Enter or Space answers and activates; where it does not, it acts as a
    // click on the selected item.
    if ((key == vk::Return || key == vk::Space) && !alt &&
        !ControllerOf(Scene.Id()).Enter(menu.SelectedItem)) {
        menu.ClickNeedsHover = false;
        DXDraw1Click();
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
