// The pointer: hover highlights, presses, releases and clicks on every
// screen, and the answer to the leave-the-game question.

#include "net/game_message.h"
#include "shell/form.h"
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
    if (ScreenController* c = ControllerOf(Scene.Id())) c->PointerMoved(x, y, hit);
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
    const int item = menu.SelectedItem;
    if (ScreenController* c = ControllerOf(Scene.Id())) {
        c->Click(item);
        return;
    }
    // Only the screens with items act on a click.
    if (CurrentScreen() == Screen::Other) return;

    Beep();
    if (Scene == SceneId::ExitGame) AnswerExitGame(item == answer::Yes);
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
