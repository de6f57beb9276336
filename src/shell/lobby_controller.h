#pragma once
// The lobby's input: the game list "MP", the room "MP2" and the address
// question "EnterIP" over the list. What the items do on the network (list,
// create, join, get ready) is the form's, in form_lobby.cpp.

#include <cstdint>

#include "net/game_message.h"
#include "shell/screen_controller.h"

namespace vv {

class TPlayer;

class LobbyController final : public ScreenController {
  public:
    using ScreenController::ScreenController;

    void PointerMoved(int x, int y, HitResult& hit) override;
    void Navigated(const NavStep& step) override;
    bool Escape() override;
    void Key(int key) override;
    bool Enter(int item) override;
    void Click(int item) override;

    // A checked message about the room (the players' marks and colours, the
    // round count) from the player at `sender`, whose fish is `fish`; false
    // for a kind the game handles.
    bool Receive(int sender, TPlayer& fish, const CheckedMessage& checked);

  private:
    void ClickList(int item);
    void ClickRoom(int item);
    // The help line an item asks for, as this player sees it.
    uint8_t RoomHintFor(uint8_t hint) const;
};

} // namespace vv
