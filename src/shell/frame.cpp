// One frame: the sprites move, the dead are freed, everything is drawn with
// the scene's texts on top, and in a game the sea's new life is spawned.

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "shell/form.h"
#include "ui/scenes.h"

namespace vv {

namespace {
// A frame later than this is a pause (a window in the background, a modal
// box, a stopped timer), not a core taken away: the sea does not make it up.
constexpr uint64_t kLongestCatchUpMs = 250;
} // namespace

void TForm1::DXTimer1Timer(int /*lagCount*/) {
    // Every call is one frame and one sprite step. When a busy machine makes
    // frames late, the sea's time they lost is made up by one more step in
    // each of the next frames until it is caught up: briefly faster, never a
    // jump, and a late frame still draws once.
    Display& display = *platform.display;
    if (!display.CanDraw()) return;
    const uint64_t now = platform.clock->NowMs();
    const uint64_t gap = LastFrameMs ? now - LastFrameMs : 0;
    LastFrameMs = now;
    const uint64_t interval = DXTimer1.Interval();
    if (gap > kLongestCatchUpMs)
        SeaLagMs = 0;
    else if (gap > interval)
        SeaLagMs = std::min(SeaLagMs + gap - interval, kLongestCatchUpMs);
    int steps = 1;
    if (SeaLagMs >= interval) {
        SeaLagMs -= interval;
        steps = 2;
    }

    platform.input->Update(display.IsForeground());
    PostPadKeys();

    SDL_Surface* back = display.Back();
    SDL_FillRect(back, nullptr, SDL_MapRGB(back->format, 0, 0, 0));

    ++FrameCounter; // wraps from 255 to 0

    for (int i = 0; i < steps; ++i)
        RunSpriteEngine(FrameCounter, i + 1 == steps);

    DrawSceneTexts(display.BackCanvas());

    display.Flip();
}

void TForm1::RunSpriteEngine(uint8_t moveCount, bool draw) {
    // Each sprite tests its own hits in its step; nothing collides here.
    DXSpriteEngine1.Move(moveCount);
    DXSpriteEngine1.Dead();
    if (draw) DXSpriteEngine1.Draw();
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
    WatchSessionNotices();
    const uint64_t now = platform.clock->NowMs();
    for (const LobbyState::Notice& n : lobby.Notices)
        if (n.untilMs > now) view.notices.push_back(n.text);
    std::optional<LobbyTextView> lobbyView;
    if (Scene == SceneId::MP || Scene == SceneId::MP2 || Scene == SceneId::EnterIP)
        view.lobby = &lobbyView.emplace(LobbyView());
    ::vv::DrawSceneTexts(canvas, view);
}

bool TForm1::SeaOnScreen() const {
    return Scene == SceneId::Game || (Scene == SceneId::ExitGame && !world.SinglePlayer);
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
