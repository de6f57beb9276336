// The game's input (steering with the pointer, pause, Escape and Enter in the
// sea, the leave question, the game-over screen) and what the other players'
// round messages do here.

#include "shell/game_controller.h"

#include "platform/keys.h"
#include "shell/form.h"
#include "ui/menu_items.h"
#include "ui/scenes.h"
#include "world/player.h"
#include "world/rounds.h"
#include "world/sea_messages.h"

namespace vv {

bool GameController::ResultsUp() const {
    const TForm1& f = form_;
    return f.Timer2.Enabled() && !f.world.SinglePlayer && !f.world.RoundIntro;
}

void GameController::LeaveResults() {
    TForm1& f = form_;
    f.world.LeaveAfterRound = true;
    f.world.ExitConfirmed = true;
    f.EndGame();
}

void GameController::LeaveGameOver() {
    TForm1& f = form_;
    f.Timer3.SetEnabled(false);
    f.RemoveQuestionDialog();
    f.EndGame();
}

void GameController::PointerMoved(int x, int y, HitResult& /*hit*/) {
    TForm1& f = form_;
    if (f.Scene != SceneId::Game) return;
    if (!f.Timer2.Enabled() && f.world.SinglePlayer) {
        // The cursor is read and put back in the picture's own coordinates:
        // warped to the desktop's (400, 300) instead, it could leave the
        // window and steering would end.
        int px = 0, py = 0;
        Shell& shell = *f.platform.shell;
        shell.GetCursorPos(px, py);
        const Input& in = *f.platform.input;
        auto recentre = [&] { shell.SetCursorPos(400, 300); };
        // A direction already held on the keyboard or joystick wins.
        if (px > 400 && !in.State(kRight)) f.NudgeLocalFish(+1, 0), recentre();
        if (px < 400 && !in.State(kLeft)) f.NudgeLocalFish(-1, 0), recentre();
        if (py > 300 && !in.State(kDown)) f.NudgeLocalFish(0, +1), recentre();
        if (py < 300 && !in.State(kUp)) f.NudgeLocalFish(0, -1), recentre();
    }
    if (ResultsUp()) f.hover.HoverLeave = 376 <= x && x <= 424 && 396 <= y && y <= 429;
}

bool GameController::KeyFirst(int /*key*/) {
    // Any key leaves the game-over screen.
    if (form_.Scene != SceneId::GameOver2) return false;
    LeaveGameOver();
    return true;
}

bool GameController::Escape() {
    TForm1& f = form_;
    if (f.Scene == SceneId::ExitGame) {
        f.RemoveQuestionDialog();
        f.CancelExitGame();
        return true;
    }
    if (f.Scene != SceneId::Game) return false;
    if (!f.Timer2.Enabled())
        f.EndGame();
    else if (f.world.PauseFlag)
        f.ResumeFromPause();
    else if (ResultsUp())
        LeaveResults();
    return false;
}

void GameController::Key(int key) {
    // Pause, by P or the Pause key.
    TForm1& f = form_;
    if ((key == 'P' || key == vk::Pause) && f.Scene == SceneId::Game && f.world.SinglePlayer) {
        if (f.world.PauseFlag) {
            f.ResumeFromPause();
        } else {
            f.world.PauseFlag = true;
            f.Timer2.SetEnabled(true);
        }
    }
}

bool GameController::Enter(int item) {
    TForm1& f = form_;
    switch (f.Scene.Id()) {
    case SceneId::Game:
        if (ResultsUp()) LeaveResults();
        return true;
    case SceneId::ExitGame:
        f.AnswerExitGame(item == answer::Yes);
        return true;
    default:
        return false;
    }
}

void GameController::Click(int item) {
    TForm1& f = form_;
    switch (f.Scene.Id()) {
    case SceneId::Game:
        if (ResultsUp()) f.platform.shell->PostKeyUp(vk::Escape);
        break;
    case SceneId::GameOver2:
        LeaveGameOver();
        break;
    case SceneId::ExitGame:
        f.Beep();
        f.AnswerExitGame(item == answer::Yes);
        break;
    default:
        break;
    }
}

bool GameController::Receive(int sender, TPlayer& fish, const CheckedMessage& checked) {
    TForm1& f = form_;
    SeaState& world = f.world;
    const GameMessage* m = &checked.message;
    TPlayer* own = world.LocalFish();
    const uint8_t arg = m->Argument;
    switch (checked.Kind()) {
    case MsgKind::AskStart:
        // Only a player in the game knows the sea it is played in; one still
        // in the room would answer with a stale one.
        if (f.InRunningGame()) SendStartReply(f, world.BackgroundVariant);
        break;
    case MsgKind::AskScores:
        if (own) SendScoreReply(f, own->Frags, own->Score);
        break;
    case MsgKind::StartReply:
        if (f.net.PendingAsk == msg::AskStart && f.Scene != SceneId::Game) f.JoinRunningGame(arg);
        break;
    case MsgKind::ScoreReply:
        // Every player answers, and every answer counts: the table needs them all.
        if (f.net.PendingAsk == msg::AskScores) {
            fish.Score = m->Value32;
            fish.Frags = m->Value16;
            world.TableDirty = true;
            const uint32_t plain = uint32_t(m->Value32) ^ 1u;
            if (int64_t(world.BestScore) < int64_t(plain)) {
                world.BestScore = int32_t(plain);
                world.BestPlayer = uint8_t(sender);
            }
        }
        break;
    case MsgKind::FishGone:
        // The results already built keep the player's row.
        fish.Kill();
        break;
    case MsgKind::HazardSpawned:
        ApplyHazardSpawned(f, arg, uint16_t(m->Value16), m->Value32);
        break;
    case MsgKind::ParalysisAll:
        ApplyParalysisAll(f);
        break;
    case MsgKind::ParalysisSelf:
        ApplyParalysisSelf(f, sender);
        break;
    case MsgKind::FishGrew:
        ApplyFishGrew(f, sender, arg, m->Value16);
        break;
    case MsgKind::GameStarted:
        SendAskStart(f);
        break;
    case MsgKind::RoundOver: {
        const uint16_t round = RoundOf(world, m->Value16);
        // The host leaving the results settles nothing about any round.
        if (arg == round_over::WonBySender)
            ClaimRound(f, round, fish.PlayerId);
        else if (arg == round_over::HostEndedRound)
            VoidRound(f, round);
        // Results already up (ours, or another end that crossed this one)
        // only take the settled credit.
        if (!ShowFinalResults(f, round)) break;
        world.BestPlayer = world.LocalIndex;
        world.BestScore = own ? int32_t(PlainScoreOf(*own)) : 0;
        world.PauseFlag = false;
        // The results replace an intro or an open question: both would
        // otherwise keep the results from showing and the leave keys from acting.
        world.RoundIntro = false;
        if (f.Scene == SceneId::ExitGame) f.Scene = SceneId::Game;
        SendAskScores(f);
        f.RemoveQuestionDialog();
        break;
    }
    case MsgKind::FishSpawned:
        ApplyFishSpawned(f, arg, uint16_t(m->Value16), m->Value32);
        break;
    case MsgKind::ExitCancelled:
        // Another player's pause is that player's own: only a real pause here
        // ends with it, never an intro, the results, or this player's session.
        if (f.Scene == SceneId::Game && f.Timer2.Enabled() && world.PauseFlag) {
            world.PauseFlag = false;
            f.Timer2.SetEnabled(false);
        }
        break;
    case MsgKind::FishEaten: {
        // The value names the victim; 0 comes from older peers, which only
        // ever play two, so the victim is this machine's fish.
        const uint32_t victimId = uint32_t(m->Value32);
        const int victim = victimId == 0 ? world.LocalIndex : f.DXPlay1->Players().IndexOf(victimId);
        const TPlayer* prey = world.PlayerFishAt(victim);
        if (!prey || prey->IsDead()) break;
        ApplyFishEaten(f, sender, victim, m->Value16);
        break;
    }
    case MsgKind::RoundWon: {
        // A round this machine has left, or a game whose results are up,
        // takes only the credit: the round starts nowhere alone.
        const uint16_t round = RoundOf(world, m->Value16);
        ClaimRound(f, round, fish.PlayerId);
        StartRoundAfter(f, round);
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace vv
