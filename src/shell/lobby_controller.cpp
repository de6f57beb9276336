// The lobby's input: the pointer's boxes and help lines, the key steps, and
// what Escape, Enter, typed addresses and clicks do in the game list, the
// room and the address question.

#include "shell/lobby_controller.h"

#include "platform/keys.h"
#include "shell/form.h"
#include "ui/lobby_input.h"
#include "ui/lobby_items.h"
#include "ui/scenes.h"
#include "world/player.h"

namespace vv {

void LobbyController::PointerMoved(int x, int y, HitResult& hit) {
    TForm1& f = form_;
    const Screen screen = f.CurrentScreen();
    if (screen != Screen::Lobby && screen != Screen::Room) return;
    const LobbyHit lobbyHit =
        HitTestLobby(screen, x, y, f.MenuButtonSizes(), f.menu.SelectedItem, f.LobbySessionCount(), f.hover);
    hit.selected = lobbyHit.selected;
    hit.highlights = true;
    if (lobbyHit.hint) f.lobby.Hint = RoomHintFor(lobbyHit.hint);
}

void LobbyController::Navigated(const NavStep& /*step*/) {
    TForm1& f = form_;
    const Screen screen = f.CurrentScreen();
    if (screen != Screen::Lobby && screen != Screen::Room) return;
    f.ShowSelectedHighlight();
    if (screen == Screen::Lobby) {
        f.hover.HoverSessionName = f.menu.SelectedItem == lobby_menu::SessionName;
        f.hover.HoverPlayerName = f.menu.SelectedItem == lobby_menu::PlayerName;
    }
    f.lobby.Hint = RoomHintFor(LobbyHintForItem(screen, f.menu.SelectedItem));
}

uint8_t LobbyController::RoomHintFor(uint8_t hint) const {
    // A client's round count is the host's to set: its item says so rather
    // than offer a field the client cannot type into.
    if (form_.Scene == SceneId::MP2 && hint == kHintSetRounds && !form_.SessionHost())
        return kHintHostSetsRounds;
    return hint;
}

bool LobbyController::Escape() {
    TForm1& f = form_;
    switch (f.Scene.Id()) {
    case SceneId::EnterIP:
        f.menu.SelectedItem = lobby_menu::Create;
        f.lobby.Hint = kHintCreateGame;
        f.Scene = SceneId::MP;
        f.RemoveQuestionDialog();
        f.ShowSelectedHighlight();
        break;
    case SceneId::MP2:
        if (f.text.EditRounds)
            f.text.EditRounds = false;
        else
            f.OpenLobby();
        break;
    case SceneId::MP:
        f.BuildMainMenu();
        break;
    default:
        break;
    }
    return false;
}

void LobbyController::Key(int key) {
    // The server address.
    TForm1& f = form_;
    if (f.Scene != SceneId::EnterIP) return;
    TextEntryState& t = f.text;
    const AddressEntry entry{t.IpText, t.IpOctetDigits, t.IpDots, t.IpSelected};
    if (key == vk::Back)
        EraseAddressChar(entry);
    else
        TypeAddressKey(entry, key);
}

bool LobbyController::Enter(int item) {
    TForm1& f = form_;
    TextEntryState& t = f.text;
    switch (f.Scene.Id()) {
    case SceneId::MP2:
        if (item != room_menu::Rounds) return false;
        f.RoomRoundCount();
        return true;
    case SceneId::MP:
        if (item == lobby_menu::SessionName) {
            t.EditSessionName = !t.EditSessionName;
            t.EditPlayerName = false;
        } else if (item == lobby_menu::PlayerName) {
            t.EditPlayerName = !t.EditPlayerName;
            t.EditSessionName = false;
        } else {
            return false;
        }
        return true;
    case SceneId::EnterIP:
        // A shorter text is no address yet: the key does nothing.
        if (t.IpText.Length() > 6) f.ListAtAddress();
        return true;
    default:
        return false;
    }
}

void LobbyController::Click(int item) {
    TForm1& f = form_;
    // The address question has no items to click.
    if (f.CurrentScreen() == Screen::Other) return;
    f.Beep();
    if (f.Scene == SceneId::MP)
        ClickList(item);
    else if (f.Scene == SceneId::MP2)
        ClickRoom(item);
}

void LobbyController::ClickList(int item) {
    TForm1& f = form_;
    if (f.hover.HoverSessionRow) {
        f.lobby.SelectedRow = uint8_t(f.hover.HoveredSessionRow);
        return;
    }
    switch (item) {
    case lobby_menu::Join:
        f.LobbyJoin();
        break;
    case lobby_menu::Create:
        f.LobbyCreate();
        break;
    case lobby_menu::SessionName:
        f.text.EditSessionName = true;
        break;
    case lobby_menu::PlayerName:
        f.text.EditPlayerName = true;
        break;
    case lobby_menu::Relist:
        f.RelistSessions();
        break;
    case lobby_menu::DirectAddress:
        f.AskQuestion(SceneId::EnterIP);
        f.ShowSelectedHighlight();
        f.text.IpSelected = !f.text.IpText.Empty();
        break;
    case lobby_menu::Back:
        f.BuildMainMenu();
        break;
    case lobby_menu::Announce:
        f.ToggleAnnounce();
        break;
    default:
        break;
    }
}

void LobbyController::ClickRoom(int item) {
    TForm1& f = form_;
    switch (item) {
    case room_menu::Start:
        // Only the host starts, and only once everyone is ready; anyone else
        // is told why nothing happens.
        if (!f.SessionHost())
            f.lobby.Hint = kHintOnlyHostStarts;
        else if (!f.AllPlayersReady())
            f.lobby.Hint = kHintNotAllReady;
        else
            f.StartGame();
        break;
    case room_menu::Ready:
        f.ToggleReady();
        break;
    case room_menu::Rounds:
        f.RoomRoundCount();
        break;
    case room_menu::Back:
        f.OpenLobby();
        break;
    default:
        break;
    }
}

bool LobbyController::Receive(int sender, TPlayer& fish, const CheckedMessage& checked) {
    TForm1& f = form_;
    SeaState& world = f.world;
    const TPlayer* own = world.LocalFish();
    const uint8_t arg = checked.message.Argument;
    switch (checked.Kind()) {
    case MsgKind::AskLobby:
        SendLobbyReply(f, own ? own->LobbyState : uint8_t(lobby_mark::NotReady));
        if (arg == 1) SendRoundCountReply(f, world.RoundCount);
        break;
    case MsgKind::AskColour:
        if (checked.ArgumentInRange()) {
            fish.Colour = arg;
            fish.ColourTold = true;
            fish.Face(fish.FacingRight);
        }
        if (f.InRoom()) f.SettleColour(false);
        SendColourReply(f, own ? own->Colour : 1);
        break;
    case MsgKind::LobbyReply:
        // Each reply is its sender's state when it answered, and what it says
        // later follows in order: every one counts in the room, whoever asked.
        // A joiner waits for the first player that was there before it.
        if (!f.InRoom()) break;
        fish.LobbyState = arg;
        if (sender == 1 && f.net.PendingAsk == msg::AskLobby) f.net.PendingAsk = 0;
        break;
    case MsgKind::RoundCountReply:
        world.RoundCount = arg;
        f.text.RoundsText.Assign(std::to_string(arg)); // cut to its capacity
        break;
    case MsgKind::ColourReply:
        // Like the lobby states, each reply is its sender's colour as it
        // stands: in the room every one counts, asked or not.
        if (f.net.PendingAsk == msg::AskColour || f.InRoom()) {
            fish.Colour = arg;
            fish.ColourTold = true;
            fish.Face(fish.FacingRight);
            if (f.InRoom()) f.SettleColour(false);
        }
        break;
    case MsgKind::ReadyChanged:
        // Once the host has started, the game says who plays: a change of
        // mind that crossed the start would park that fish out of reach.
        if (f.InRoom()) fish.LobbyState = arg;
        break;
    default:
        return false;
    }
    return true;
}

} // namespace vv
