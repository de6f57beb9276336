// The start of a single-player game and the one way out of any game.

#include "shell/form.h"
#include "ui/menu_screens.h"
#include "ui/scenes.h"
#include "world/player.h"
#include "world/rounds.h"
#include "world/rules.h"

namespace vv {

void TForm1::StartGame() {
    // A client follows its host into the game; it never starts one itself.
    if (!world.SinglePlayer && !SessionHost()) return;

    world.FishLimit = 10;
    world.FishSpawnChance = 50;
    world.RoundWinner = 0;
    world.TableDirty = true;
    world.LeaveAfterRound = false;
    world.BestScore = 0;
    ResetRounds(world);

    if (!world.SinglePlayer) {
        StartMultiplayerGame();
        return;
    }

    KillHighlights(menu, 1, 7);
    ReplaceBackground(*this, "Game");
    world.Level = 0;
    world.PauseFlag = false;
    world.ExitConfirmed = false;
    ShowCursorState(false);

    StartMusic("Sound\\2.xm");

    CreateHud(*this, false);

    menu.MenuReturnItem = 7;

    FinalScore = HeldScore(0);
    CreateSinglePlayerFish(*this);

    // A name entry or a lost focus in the menus may have left the pause timer
    // running, and a paralysis may still run: a running timer does not start
    // afresh, so the intro would end early and the new sea stay frozen.
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);

    Scene = SceneId::Game;
    StartLevel();
}

namespace {
// A plain result beats the table's last entry only when strictly greater.
bool EntersTable(const Settings& settings, uint32_t heldScore) {
    return PlainScore(heldScore) > PlainScore(settings.HighScores[kHighScoreCount - 1].Score);
}
} // namespace

void TForm1::EndGame() {
    const bool isHost = SessionHost();
    if (!world.SinglePlayer && isHost && !world.LeaveAfterRound) {
        // The host's leave ends the round for everybody; the round results follow.
        Scene = SceneId::Game;
        EndRound(round_over::HostEndedRound);
        return;
    }

    if (Settings.SoundOn) StopAllSounds();

    ShowCursorState(true);
    // A multiplayer round goes on for the others: the question over it holds
    // nothing still here either, so the sea stays the one they see.
    if (world.SinglePlayer) {
        world.PauseFlag = true;
        Timer2.SetEnabled(true);
    }
    Timer3.SetEnabled(false);

    if (!world.ExitConfirmed) {
        menu.SelectedItem = answer::Yes;
        Scene = SceneId::ExitGame;
        OpenQuestionDialog();
        return;
    }

    world.PauseFlag = false;
    Timer2.SetEnabled(false);

    // The fish is about to go; its result stays with the game.
    if (const std::optional<uint32_t> score = LocalFishHeldScore()) FinalScore = *score;

    // The host's leave ends the game for everyone; a client's fish just goes.
    // With no session open nothing goes out.
    if (!world.SinglePlayer) {
        if (isHost)
            SendRoundOver(*this, round_over::HostLeftGame);
        else
            SendFishGone(*this);
    }

    if (world.SinglePlayer && EntersTable(Settings, FinalScore)) {
        if (TPlayer* fish = world.PlayerFishAt(0)) fish->Kill();
        Scene = SceneId::EnterName;
        StartMusic("Sound\\1.xm");
        world.PauseFlag = true;
        Timer2.SetEnabled(true);
        OpenQuestionDialog();
        return;
    }

    // Multiplayer tears down every player's fish; single player has one.
    TearDownSea(*this, world.SinglePlayer ? 0 : SeaState::kPlayerSlots - 1);
    StartMusic("Sound\\1.xm");
    CloseTransport();
    BuildMainMenu();
}

} // namespace vv
