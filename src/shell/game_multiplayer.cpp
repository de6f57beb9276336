// A multiplayer game: the host's start from the room, a client following it
// in, the way out when the session is lost, and what the game screen shows
// of the other players.

#include <algorithm>

#include "shell/form.h"
#include "ui/lobby_items.h"
#include "ui/menu_screens.h"
#include "ui/scenes.h"
#include "world/hud.h"
#include "world/player.h"
#include "world/rounds.h"
#include "world/rules.h"

namespace vv {

int TForm1::SessionPlayerCount() const {
    if (!DXPlay1->IsOpen()) return 0;
    return std::min(DXPlay1->Players().Count(), int(SeaState::kPlayerSlots));
}

bool TForm1::InRunningGame() const {
    return !world.SinglePlayer && (Scene == SceneId::Game || Scene == SceneId::ExitGame);
}

bool TForm1::InRoom() const {
    return Scene == SceneId::MP || Scene == SceneId::MP2;
}

namespace {
// Players 0 .. count - 1 are in the game.
void AllInGame(SeaState& world, int count) {
    for (int i = 0; i < count; ++i)
        if (TPlayer* p = world.PlayerFishAt(i)) p->LobbyState = lobby_mark::InGame;
}

// What host and clients alike do as the sea takes the room's place.
void EnterSea(TForm1& f) {
    KillHighlights(f.menu, 1, kRoomItemCount);
    ReplaceBackground(f, "Game");
    f.world.Level = 0;
    f.world.PauseFlag = false;
    f.world.ExitConfirmed = false;
    f.ShowCursorState(false);
    f.StartMusic("Sound\\2.xm");
    KillRef(f.lobby.RoomPanel);
    CreateHud(f, true);
    f.world.RoundsLeft = f.world.RoundCount;
    ResetRounds(f.world);
    if (TPlayer* own = f.world.LocalFish()) {
        own->RoundsWon = 0;
        own->Frags = 0;
    }
}
} // namespace

void TForm1::StartMultiplayerGame() {
    const int count = SessionPlayerCount();
    for (int i = 0; i < count; ++i) {
        const TPlayer* p = world.PlayerFishAt(i);
        if (!p || p->LobbyState == lobby_mark::NotReady) return;
    }
    AllInGame(world, count);
    // Listings show the session in play from now on, whoever hosts it later.
    DXPlay1->SetInPlay(true);
    EnterSea(*this);
    menu.MenuReturnItem = 7;
    Scene = SceneId::Game;
    StartLevel();
    // The round count may have changed since the clients asked for it; they
    // take this one whenever it comes, so everybody plays the same number.
    SendRoundCountReply(*this, world.RoundCount);
    SendGameStarted(*this);
}

void TForm1::JoinRunningGame(uint8_t backgroundVariant) {
    world.BackgroundVariant = backgroundVariant <= 2 ? backgroundVariant : 0;
    world.TableDirty = true;
    world.RoundWinner = 0;
    world.BestScore = 0;
    world.LeaveAfterRound = false;
    EnterSea(*this);
    menu.MenuReturnItem = 1;
    AllInGame(world, SessionPlayerCount());
    DXPlay1->SetInPlay(true);
    Scene = SceneId::Game;
    net.PendingAsk = 0;
    StartLevel();
}

void TForm1::LeaveLostSession() {
    const bool inGame = Scene == SceneId::Game || Scene == SceneId::ExitGame || Scene == SceneId::Scelet ||
                        Scene == SceneId::GameOver2;
    if (!inGame && Scene != SceneId::MP2) return;
    RemoveQuestionDialog();
    Timer2.SetEnabled(false);
    Timer3.SetEnabled(false);
    world.PauseFlag = false;
    world.RoundIntro = false;
    if (inGame) {
        if (Settings.SoundOn) StopAllSounds();
        ShowCursorState(true);
        TearDownSea(*this, SeaState::kPlayerSlots - 1);
        StartMusic("Sound\\1.xm");
    } else {
        KillRef(lobby.RoomPanel);
        KillHighlights(menu, 1, kRoomItemCount);
    }
    CloseTransport();
    BuildMainMenu();
}

MultiplayerHud TForm1::GameMultiplayerHud() {
    MultiplayerHud mp;
    mp.round = world.RoundCount - world.RoundsLeft + 1;
    if (const TPlayer* own = world.LocalFish()) mp.frags = own->Frags;
    const int count = SessionPlayerCount();
    if (count > 0 && (world.RoundIntro || !Timer2.Enabled())) {
        for (int i = 0; i < count; ++i)
            if (const TPlayer* p = world.PlayerFishAt(i); p && p->Shown)
                mp.labels.push_back(
                    {p->X + p->NameOffset, p->Y - 20, p->PlayerName + p->StarTag, i == world.LocalIndex});
        SpreadLabels(mp.labels, [this](const std::string& t) { return NameTextWidth(t); });
    }
    if (world.TableDirty) {
        results.clear();
        for (int i = 0; i < count; ++i) {
            const TPlayer* p = world.PlayerFishAt(i);
            if (!p) continue;
            results.push_back(
                {p->PlayerName.substr(0, 12), PlainScoreOf(*p), uint16_t(p->Frags), p->RoundsWon});
        }
        SortResultsRows(results);
        world.TableDirty = false;
    }
    mp.results = &results;
    mp.drawPicture = [this](int x, int y, std::string_view name) {
        if (TPictureCollectionItem* picture = DXImageList1.Items.FindOrNull(name))
            picture->Draw(platform.display->Back(), x, y, 0);
    };
    return mp;
}

} // namespace vv
