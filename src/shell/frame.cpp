// One frame: the sprites move, the dead are freed, everything is drawn with
// the scene's texts on top, and in a game the sea's new life is spawned.

#include <SDL.h>

#include <optional>

#include "shell/form.h"
#include "shell/scene.h"

namespace vv {

void TForm1::DXTimer1Timer(int /*lagCount*/) {
    // Every call is one frame and one sprite step, however late it comes: the
    // game's speed is tied to the frame, never caught up.
    Display& display = *platform.display;
    if (!display.CanDraw()) return;

    platform.input->Update(display.IsForeground());
    PostPadKeys();

    SDL_Surface* back = display.Back();
    SDL_FillRect(back, nullptr, SDL_MapRGB(back->format, 0, 0, 0));

    ++FrameCounter; // wraps from 255 to 0

    RunSpriteEngine(FrameCounter);

    DrawSceneTexts(display.BackCanvas());

    display.Flip();
}

void TForm1::RunSpriteEngine(uint8_t moveCount) {
    // Each sprite tests its own hits in its step; nothing collides here.
    DXSpriteEngine1.Move(moveCount);
    DXSpriteEngine1.Dead();
    DXSpriteEngine1.Draw();
}

void TForm1::DrawSceneTexts(Canvas& canvas) {
    // Sprites created while spawning are first stepped in the next frame.
    if (SeaOnScreen()) SpawnInGame();

    SceneTextView view{Scene, Settings, menu, text, {}, {}, {}, {}, {}, {}, {}};
    view.frameCounter = FrameCounter;
    view.timer2Running = Timer2.Enabled();
    view.pauseFlag = world.PauseFlag;
    view.roundIntro = world.RoundIntro;
    view.singlePlayer = world.SinglePlayer;
    view.finalScore = FinalScore;
    MultiplayerHud multiplayer;
    if (SeaOnScreen()) {
        view.hud = GameHud();
        if (!world.SinglePlayer) {
            multiplayer = GameMultiplayerHud();
            view.multiplayer = &multiplayer;
        }
    }
    std::optional<LobbyTextView> lobbyView;
    if (Scene == scene::MP || Scene == scene::MP2 || Scene == scene::EnterIP)
        view.lobby = &lobbyView.emplace(LobbyView());
    ::vv::DrawSceneTexts(canvas, view);
}

bool TForm1::SeaOnScreen() const {
    return Scene == scene::Game || (Scene == scene::ExitGame && !world.SinglePlayer);
}

void TForm1::ShowCursorState(bool show) {
    Shell& shell = *platform.shell;
    int c = shell.ShowCursor(true);
    if (show) {
        while (c < 0)
            c = shell.ShowCursor(true);
    } else {
        while (c >= 0)
            c = shell.ShowCursor(false);
    }
}

} // namespace vv
