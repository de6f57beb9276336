// The multiplayer lobby's steps: the game list where sessions are found,
// created and joined, and the room where the players of one session get ready
// and the host starts the game. Its keys and clicks are lobby_controller.cpp's.

#include <array>

#include "platform/keys.h"
#include "shell/form.h"
#include "ui/lobby_input.h"
#include "ui/lobby_items.h"
#include "ui/lobby_screens.h"
#include "ui/scenes.h"
#include "world/player.h"

namespace vv {

namespace {
// How often a join looks for its answer; the window stays answered meanwhile.
constexpr int kWaitStepMs = 10;
constexpr int kNoticeEveryPasses = 10;
// In-game marks kept for sessions tried lately; older ones are long gone.
constexpr std::size_t kInGameMarks = 32;
// The colours a player fish is drawn in, all of one size and reach.
constexpr uint8_t kPlayerColours = 3;

LobbyState::SessionKey KeyOf(const TDXPlaySession& s) {
    return s.Instance.bytes;
}
} // namespace

void TForm1::ShowWaitNotice() {
    Display& display = *platform.display;
    if (!display.CanDraw()) return;
    DrawWaitNotice(display.BackCanvas());
    display.Flip();
}

void TForm1::UseTcpIpProvider() {
    DXPlay1->UseProvider(kTcpIpProvider);
}

int TForm1::LanSessionCount() const {
    return DXPlay1->SessionsListed() ? int(DXPlay1->SessionNames().size()) : 0;
}

int TForm1::LobbySessionCount() const {
    return LanSessionCount() + int(internetSessions_.size());
}

TDXPlaySession TForm1::ListedSession(int row) const {
    const int lan = LanSessionCount();
    if (row < lan) return DXPlay1->SessionNames()[std::size_t(row)];
    const DirectorySession& d = internetSessions_.at(std::size_t(row - lan));
    TDXPlaySession s;
    s.Name = d.name;
    if (auto instance = ParseInstance(d.instance)) s.Instance = *instance;
    s.Players = d.players;
    s.MaxPlayers = d.maxPlayers;
    s.InPlay = d.playing;
    return s;
}

void TForm1::FillGameTable() {
    // Every listing fills the table, so the names shown are always those of
    // the sessions a join would open.
    const int count = LobbySessionCount();
    const int rows = std::min(count, LobbyState::kRows);
    const int lan = LanSessionCount();
    for (int i = 0; i < rows; ++i) {
        const TDXPlaySession s = ListedSession(i);
        const std::size_t r = std::size_t(i);
        lobby.GameTable[r].Assign(s.Name);
        lobby.RowInGame[r] = s.InPlay || lobby.PlayingSession(KeyOf(s));
        lobby.RowPlayers[r] = uint8_t(std::clamp(s.Players, 0, 255));
        lobby.RowMaxPlayers[r] = uint8_t(std::clamp(s.MaxPlayers, 0, 255));
        lobby.RowInternet[r] = i >= lan;
    }
    lobby.SelectedRow = count == 0 ? LobbyState::kNoRow : 0;
    lobby.Listed = true;
}

void TForm1::SearchSessions(std::string_view where) {
    const std::string hostName(where); // `where` may be the setting itself
    DXPlay1->TCPIPSetting.HostName = hostName;
    lobby.ListedAddress = hostName == " " || hostName.empty() ? std::string() : hostName;
    lobby.Listed = false;
    lobby.AddressUnusable = false;
    ShowWaitNotice();
    // Choosing the provider closes any session still open.
    UseTcpIpProvider();
    ListAndFill();
}

void TForm1::ListAndFill() {
    // The service is asked while the LAN is, so the slower of the two sets
    // the wait. A typed address is asked alone, as the player meant.
    internetSessions_.clear();
    lanTwins_.clear();
    lobby.InternetAsked = Internet.list && lobby.ListedAddress.empty();
    lobby.InternetUnavailable = false;
    std::future<InternetListing> internet;
    if (lobby.InternetAsked) internet = AskInternet();
    try {
        DXPlay1->ListSessions();
    } catch (const EDXPlayError&) {
        // Only an address that is no address cannot be asked: the list says
        // nothing was found there instead of an error box in English.
        if (lobby.ListedAddress.empty()) throw;
        lobby.AddressUnusable = true;
    }
    if (internet.valid()) TakeInternetListing(internet);
    FillGameTable();
}

void TForm1::OpenLobby() {
    if (Scene == SceneId::MP2) {
        RemoveRoomScreen(menu, lobby);
        DropSessionFish();
    } else {
        KillHighlights(menu, 1, 7);
        // The main menu comes back to the item that opened the lobby.
        menu.MenuReturnItem = menu.SelectedItem;
    }
    CreateLobbyScreen(MenuScreenCanvas(), menu);
    text.EditRounds = false;
    menu.SelectedItem = lobby_menu::Create;
    lobby.SelectedRow = 0;
    lobby.HoverRow = 0;
    hover.HoveredSessionRow = 0;
    lobby.Hint = kHintCreateGame;
    world.SinglePlayer = false;
    // The scene comes first: a listing that fails leaves a whole game list.
    Scene = SceneId::MP;
    ShowSelectedHighlight();
    SearchSessions(" ");
}

void TForm1::RelistSessions() {
    ShowWaitNotice();
    // Leaving a session releases the connection; the address stays.
    if (DXPlay1->ProviderName().empty()) UseTcpIpProvider();
    ListAndFill();
}

void TForm1::ListAtAddress() {
    RemoveQuestionDialog();
    Scene = SceneId::MP;
    menu.SelectedItem = lobby_menu::Create;
    ShowSelectedHighlight();
    text.IpOctetDigits = 0;
    text.IpDots = 0;
    SearchSessions(text.IpText.View());
}

void TForm1::LobbyCreate() {
    if (Settings.NetPlayerName.Empty() || Settings.SessionName.Empty()) {
        lobby.Hint = kHintNameGameAndPlayer;
        return;
    }
    text.RoundsText.Assign(Settings.Rounds.View());
    int rounds = RoundsValue(text.RoundsText.View());
    if (rounds < 2) {
        rounds = kDefaultRounds;
        Settings.Rounds.Assign(std::to_string(rounds));
        text.RoundsText.Assign(Settings.Rounds.View());
    }
    world.RoundCount = uint8_t(rounds);

    if (DXPlay1->ProviderName().empty()) UseTcpIpProvider();
    DXPlay1->MaxPlayers = SeaState::kPlayerSlots;
    OpenHostedSession();
    SyncPlayerFish();
    EnterRoom();
}

void TForm1::LobbyJoin() {
    const int count = LobbySessionCount();
    const uint8_t row = lobby.SelectedRow;
    if (count == 0 || Settings.NetPlayerName.Empty() || row >= LobbyState::kRows || row >= count) {
        lobby.Hint = kHintChooseGameAndName;
        return;
    }
    // The session is the row the player chose in the current listing, even
    // when another session carries the same name.
    const TDXPlaySession chosen = ListedSession(row);
    // What the listing already says is not asked again.
    if (chosen.InPlay) {
        lobby.Hint = kHintInPlay;
        return;
    }
    if (chosen.Full()) {
        lobby.Hint = kHintFull;
        return;
    }
    ShowWaitNotice();
    // A joiner who takes over as host admits as many as the game holds, as
    // the player who created the session did.
    DXPlay1->MaxPlayers = SeaState::kPlayerSlots;
    try {
        if (row < LanSessionCount()) {
            if (!JoinLanSession(row)) return;
        } else if (!JoinInternetSession(internetSessions_[row - std::size_t(LanSessionCount())])) {
            return;
        }
    } catch (const EDXPlayError&) {
        // Turned away or unanswered: a fresh listing tells the help line
        // which; the transport's own words go to the box as well.
        RefusedJoin(KeyOf(chosen));
        throw;
    }
    SyncPlayerFish();

    // The earliest player says whether the session is still in its lobby.
    const TDXPlayPlayers& players = DXPlay1->Players();
    bool playing = false;
    if (players.Count() > 1) {
        const uint32_t earliest = players[1].Id;
        // Everyone answers, so the room shows everyone's state; the wait is
        // for the earliest player's answer, which ends the question.
        SendAskLobby(*this, true);
        const bool answered = WaitForLobbyReply(earliest);
        const TPlayer* first = world.PlayerFishAt(DXPlay1->Players().IndexOf(earliest));
        playing = answered && first && first->LobbyState == lobby_mark::InGame;
    }

    if (playing) {
        ShowMessage("Session " + chosen.Name + " is in Game");
        if (lobby.InGameSessions.size() >= kInGameMarks)
            lobby.InGameSessions.erase(lobby.InGameSessions.begin());
        lobby.InGameSessions.push_back(KeyOf(chosen));
        lobby.RowInGame[row] = true;
        DropSessionFish();
        // Listed again where the player listed, the address kept.
        SearchSessions(DXPlay1->TCPIPSetting.HostName);
        lobby.Hint = kHintInPlay;
    } else if (!DXPlay1->IsOpen()) {
        // The session went away while we waited for it.
        RefusedJoin(KeyOf(chosen));
    } else {
        EnterRoom();
    }

    if (closeRequested_) {
        closeRequested_ = false;
        Close();
    }
}

void TForm1::RefusedJoin(const LobbyState::SessionKey& session) {
    DropSessionFish();
    SearchSessions(DXPlay1->TCPIPSetting.HostName.empty() ? " " : DXPlay1->TCPIPSetting.HostName);
    lobby.Hint = kHintGone;
    const int count = LobbySessionCount();
    for (int i = 0; i < count; ++i) {
        const TDXPlaySession s = ListedSession(i);
        if (KeyOf(s) != session) continue;
        lobby.Hint = s.InPlay ? kHintInPlay : s.Full() ? kHintFull : kHintNoAnswer;
        if (i < LobbyState::kRows) lobby.SelectedRow = uint8_t(i);
    }
}

bool TForm1::WaitForLobbyReply(uint32_t playerId) {
    const uint64_t until = platform.clock->NowMs() + LobbyState::kJoinAnswerMs;
    for (;;) {
        // The receive handler takes the answer and clears the question.
        if (net.PendingAsk != msg::AskLobby) return true;
        if (closed_ || !DXPlay1->IsOpen() || DXPlay1->Players().IndexOf(playerId) < 0) return false;
        if (platform.clock->NowMs() >= until) return false;
        platform.display->WaitEvent(kWaitStepMs);
        WaitPass();
    }
}

bool TForm1::WaitPass() {
    const bool givenUp = PumpWhileWaiting();
    // The notice is drawn again now and then: a window uncovered meanwhile
    // would otherwise show nothing until the join is through.
    if (++waitPasses_ % kNoticeEveryPasses == 0) ShowWaitNotice();
    return givenUp;
}

bool TForm1::PumpWhileWaiting() {
    using K = WindowEvent::Kind;
    WindowEvent e;
    bool givenUp = false;
    while (platform.display->PollEvent(e)) {
        if (e.kind == K::CloseQuery) {
            // Asked again once the join is through, on the screen it leads to.
            closeRequested_ = true;
            givenUp = true;
        } else if (e.kind == K::KeyUp && e.key == vk::Escape) {
            // A wait that may last is given up by the key that leaves a screen;
            // its press went by while the notice asked the player to wait.
            givenUp = true;
        } else if (e.kind == K::Activate) {
            active_ = true;
        } else if (e.kind == K::Deactivate) {
            active_ = false;
            platform.input->ReleaseAllKeys();
        }
        // Keys and clicks are dropped: they were meant for a screen that is
        // about to change, and the notice asked the player to wait.
    }
    Guarded([&] { DXPlay1->Poll(); });
    if (config_.networkWait) config_.networkWait();
    return givenUp;
}

void TForm1::DropSessionFish() {
    for (auto& fish : world.PlayerFish)
        KillRef(fish);
}

bool TForm1::AllPlayersReady() const {
    const int count = std::min(DXPlay1->Players().Count(), int(SeaState::kPlayerSlots));
    for (int i = 0; i < count; ++i) {
        const TPlayer* fish = world.PlayerFishAt(i);
        if (!fish || fish->LobbyState == lobby_mark::NotReady) return false;
    }
    return count > 0;
}

void TForm1::EnterRoom() {
    KillRef(menu.LobbyPanel);
    KillHighlights(menu, 1, kLobbyItemCount);
    CreateRoomScreen(MenuScreenCanvas(), menu, lobby);
    menu.SelectedItem = room_menu::Ready;
    lobby.Hint = kHintPressReady;
    Scene = SceneId::MP2;
    ShowSelectedHighlight();
    // Everyone answers with their colour, so everyone learns everyone's.
    SettleColour(true);
}

void TForm1::SettleColour(bool announce) {
    TPlayer* own = world.LocalFish();
    if (!own) return;
    // Players of one session take different colours while there are colours
    // left. A clash is settled by the player with the higher identifier, who
    // moves to the lowest colour nobody has told, so every machine settles the
    // same way whatever order the colours come in.
    std::array<bool, kPlayerColours + 1> taken{};
    bool clash = false;
    for (int i = 0; i < SeaState::kPlayerSlots; ++i) {
        const TPlayer* f = world.PlayerFishAt(i);
        if (!f || f == own || f->IsDead() || !f->ColourTold) continue;
        if (f->Colour >= 1 && f->Colour <= kPlayerColours) taken[f->Colour] = true;
        if (f->Colour == own->Colour && f->PlayerId < own->PlayerId) clash = true;
    }
    for (uint8_t c = 1; clash && c <= kPlayerColours; ++c)
        if (!taken[c]) {
            own->Colour = c;
            own->Face(own->FacingRight);
            announce = true;
            break;
        }
    if (announce) SendAskColour(*this, own->Colour);
}

void TForm1::ToggleReady() {
    TPlayer* own = world.LocalFish();
    if (!own) return;
    own->LobbyState = own->LobbyState == lobby_mark::NotReady ? lobby_mark::Ready : lobby_mark::NotReady;
    SendReadyChanged(*this, own->LobbyState);
}

void TForm1::RoomRoundCount() {
    if (text.EditRounds) {
        const int rounds = RoundsValue(text.RoundsText.View());
        if (rounds > 1) {
            Settings.Rounds.Assign(text.RoundsText.View());
            world.RoundCount = uint8_t(rounds);
            // The others took the count when they joined; they hear of the change too.
            SendRoundCountReply(*this, uint8_t(rounds));
        }
        text.EditRounds = false;
    } else if (SessionHost()) {
        text.RoundsText.Assign(Settings.Rounds.View().substr(0, 2));
        text.EditRounds = true;
    } else {
        lobby.Hint = kHintHostSetsRounds;
    }
}

namespace {
constexpr uint64_t kNoticeMs = 5000;
constexpr std::size_t kNoticeLines = 3;
} // namespace

void TForm1::PostNotice(std::string cp1251) {
    const uint64_t now = platform.clock->NowMs();
    std::erase_if(lobby.Notices, [&](const LobbyState::Notice& n) { return n.untilMs <= now; });
    if (lobby.Notices.size() >= kNoticeLines) lobby.Notices.erase(lobby.Notices.begin());
    lobby.Notices.push_back({std::move(cp1251), now + kNoticeMs});
}

void TForm1::WatchSessionNotices() {
    if (!DXPlay1->IsOpen() || DXPlay1->Players().Count() == 0) {
        lobby.HostId = 0;
        return;
    }
    // The others are listed in the order they came in, so when this player
    // does not host, the first of them does.
    const TDXPlayPlayers& players = DXPlay1->Players();
    const bool self = DXPlay1->IsHost() || players.Count() < 2;
    const TDXPlayPlayer& host = self ? players[0] : players[1];
    if (lobby.HostId != 0 && host.Id != lobby.HostId && (Scene == SceneId::MP2 || InRunningGame()))
        PostNotice(NewHostNotice(host.Name, self));
    lobby.HostId = host.Id;
}

LobbyTextView TForm1::LobbyView() const {
    LobbyTextView v(Scene.Name(), lobby);
    v.frameCounter = FrameCounter;
    v.selectedItem = menu.SelectedItem;
    v.sessionCount = LobbySessionCount();
    v.hoverSessionRow = hover.HoverSessionRow;
    v.hoveredSessionRow = hover.HoveredSessionRow;
    v.sessionName = Settings.SessionName.View();
    v.playerName = Settings.NetPlayerName.View();
    v.editSessionName = text.EditSessionName;
    v.editPlayerName = text.EditPlayerName;
    v.announce = Internet.announce;
    if (Scene == SceneId::MP2 && DXPlay1->IsOpen()) {
        const TDXPlayPlayers& players = DXPlay1->Players();
        for (int i = 0; i < players.Count() && i < SeaState::kPlayerSlots; ++i) {
            const TPlayer* fish = world.PlayerFishAt(i);
            v.players.push_back({players[i].Name, fish ? fish->LobbyState : uint8_t(0)});
        }
    }
    v.editRounds = text.EditRounds;
    v.roundsText = text.RoundsText.View();
    // The session's count, which a client learns from the host: its own
    // stored count would tell it nothing about this game.
    v.rounds = world.RoundCount ? std::to_string(world.RoundCount) : std::string();
    v.ipText = text.IpText.View();
    v.ipSelected = text.IpSelected;
    v.host = SessionHost();
    v.gameName = DXPlay1->IsOpen() ? DXPlay1->OpenSessionName() : std::string();
    return v;
}

} // namespace vv
