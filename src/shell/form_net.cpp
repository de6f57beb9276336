// The session's events and the one receive handler, which checks every
// other player's message and hands it to the lobby or the game.

#include <vector>

#include "shell/form.h"
#include "ui/scenes.h"
#include "world/player.h"
#include "world/sea_messages.h"

namespace vv {

void TForm1::HookTransport() {
    DXPlay1->OnAddPlayer = [this](TCustomDXPlay& play, const TDXPlayPlayer& p) { DXPlay1AddPlayer(play, p); };
    DXPlay1->OnDeletePlayer = [this](TCustomDXPlay& play, const TDXPlayPlayer& p) {
        DXPlay1DeletePlayer(play, p);
    };
    DXPlay1->OnMessage = [this](TCustomDXPlay& play, const TDXPlayPlayer& from, const uint8_t* data,
                                std::size_t size) { DXPlay1Message(play, from, data, size); };
    DXPlay1->OnClose = [this](TCustomDXPlay& play) { DXPlay1Close(play); };
    DXPlay1->OnSessionLost = [this](TCustomDXPlay& play) { DXPlay1SessionLost(play); };
    // A position is where a fish is now: an older one still waiting is worth nothing.
    DXPlay1->LatestOnlyBelow = kShortestGameMessage;
    // The loop sleeps between frames; what comes in wakes it, so a message
    // is taken when it arrives, not at the next look.
    Display* display = platform.display.get();
    DXPlay1->OnEventsWaiting = [display] { display->Wake(); };
    DXPlay1->OnWait = [this](TCustomDXPlay&) { WaitPass(); };
}

namespace {

std::vector<uint32_t> ListedIds(const TCustomDXPlay& play, uint32_t leaving = 0) {
    std::vector<uint32_t> ids;
    for (const TDXPlayPlayer& p : play.Players())
        if (leaving == 0 || p.Id != leaving) ids.push_back(p.Id);
    return ids;
}

TPlayer* FishOfPlayer(const SeaState& s, uint32_t id) {
    for (int i = 0; i < SeaState::kPlayerSlots; ++i)
        if (TPlayer* f = s.PlayerFishAt(i); f && !f->IsDead() && f->PlayerId == id) return f;
    return nullptr;
}

} // namespace

void TForm1::SyncPlayerFish() {
    const std::vector<uint32_t> ids = ListedIds(*DXPlay1);
    AlignPlayerFish(*this, ids);
    for (int i = 0; i < int(ids.size()) && i < SeaState::kPlayerSlots; ++i)
        if (!FishOfPlayer(world, ids[size_t(i)])) AddSessionPlayer(*this, i, ids[size_t(i)]);
    if (const TDXPlayPlayer* local = DXPlay1->LocalPlayer())
        if (const int i = DXPlay1->Players().IndexOf(local->Id); i >= 0 && i < SeaState::kPlayerSlots)
            world.LocalIndex = uint8_t(i);
}

void TForm1::DXPlay1AddPlayer(TCustomDXPlay& play, const TDXPlayPlayer& player) {
    world.SinglePlayer = false;
    const int index = play.Players().IndexOf(player.Id);
    if (FishOfPlayer(world, player.Id)) return;
    // A fish already at that index belongs to nobody listed there any more.
    AlignPlayerFish(*this, ListedIds(play));
    AddSessionPlayer(*this, index, player.Id);
    if (const TDXPlayPlayer* local = play.LocalPlayer(); local && local->Id == player.Id && index >= 0)
        world.LocalIndex = uint8_t(index);
}

void TForm1::DXPlay1DeletePlayer(TCustomDXPlay& play, const TDXPlayPlayer& player) {
    // The transport drops the player from its list, and everyone after it
    // moves down one place: the fish move with them, so later messages still
    // land on the right fish.
    AlignPlayerFish(*this, ListedIds(play, player.Id));
    if (Scene == SceneId::MP2 || InRunningGame()) PostNotice(LeftNotice(player.Name));
}

void TForm1::DXPlay1Close(TCustomDXPlay& /*play*/) {
    // Nobody is left in the session: no fish stays behind for the next one.
    AlignPlayerFish(*this, {});
    ShowWaitNotice();
}

void TForm1::DXPlay1SessionLost(TCustomDXPlay& /*play*/) {
    ShowMessage("Session Lost!");
    LeaveLostSession();
}

void TForm1::DXPlay1Message(TCustomDXPlay& play, const TDXPlayPlayer& from, const uint8_t* data,
                            std::size_t size) {
    if (!data || size > kLongestMessage) return;
    if (const TDXPlayPlayer* local = play.LocalPlayer(); local && local->Id == from.Id) return;
    ReceiveMessage(play.Players().IndexOf(from.Id), {data, size});
}

void TForm1::ReceiveMessage(int sender, std::span<const uint8_t> bytes) {
    if (bytes.size() > kLongestMessage) return;
    // Every player of the session has a fish here; a sender without one (out
    // of the table, or gone) is not one we play with.
    TPlayer* fish = world.PlayerFishAt(sender);
    if (!fish || fish->IsDead() || sender == world.LocalIndex) return;

    if (bytes.size() < kShortestGameMessage) {
        if (const auto p = DecodePositionMessage(bytes)) ApplyPosition(*this, sender, p->X, p->Y);
        return;
    }
    const auto decoded = DecodeGameMessage(bytes);
    if (!decoded) return;
    // The protocol's own checks come first: kinds nobody sends, and fields out
    // of a range that drops their message, never reach the controllers.
    const auto checked = CheckGameMessage(*decoded);
    if (!checked) return;
    // The room's messages are the lobby's, the rest the round's.
    if (!lobbyController_.Receive(sender, *fish, *checked)) gameController_.Receive(sender, *fish, *checked);
}

} // namespace vv
