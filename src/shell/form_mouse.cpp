// The pointer: the hover boxes every menu shares and the rule a click must
// pass, then the controller of the scene on show; and the answer to the
// leave-the-game question.

#include "shell/form.h"
#include "ui/scenes.h"

namespace vv {

Screen TForm1::CurrentScreen() const {
    return Scene.Kind();
}

void TForm1::Beep() {
    if (!Settings.SoundOn) return;
    if (TWaveCollectionItem* beep = DXWaveList1.Items.FindOrNull("Beep")) beep->Play(false);
}

void TForm1::DXDraw1MouseDown(int /*button*/, int /*x*/, int /*y*/) {}

void TForm1::DXDraw1MouseMove(int x, int y) {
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
    ControllerOf(Scene.Id()).PointerMoved(x, y, hit);
    menu.SelectedItem = hit.selected;
    if (hit.highlights || screen == Screen::Options) ShowSelectedHighlight();
    // The back item stays selected where the pointer left it, so a click
    // anywhere on the screen would go back: it takes the pointer on the item.
    if (screen == Screen::Options) hover.OptionsBack = hit.onOptionsBack;
    if (screen != Screen::Other && menu.SelectedItem != before) Beep();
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
    ControllerOf(Scene.Id()).Click(menu.SelectedItem);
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
