#pragma once
// The lobby screens' pointer boxes and help lines, and the typing of a
// server address: the rules the mouse and key handlers apply on "MP", "MP2"
// and "EnterIP".

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"
#include "ui/hit_boxes.h"

namespace vv {

struct LobbyHit {
    int selected = 0; // the selection after the move (unchanged outside every box)
    uint8_t hint = 0; // the help line the box asks for; 0 leaves the line as it is
};

// Hit tests of the game list ("MP", screen Lobby) and the room ("MP2", screen
// Room) for a pointer at (x, y). Item hover flags must have been cleared by
// the caller; the field and row flags are set inside their boxes and cleared
// outside. Rows can be hovered only while the list holds 1 to 9 sessions.
LobbyHit HitTestLobby(Screen screen, int x, int y, const ItemSizes& sizes, int selected, int sessionCount,
                      HoverState& flags);

// The help line after the keys moved the selection to `selected`.
uint8_t LobbyHintForItem(Screen screen, int selected);

// The round count a typed or stored text stands for: its decimal value, or
// 0 when it is empty or holds anything but digits.
int RoundsValue(std::string_view digits);
// A game needs two rounds at least; a stored count below that (a damaged
// settings file) plays this many.
inline constexpr int kDefaultRounds = 5;

// The address being typed, with its group and dot counters and whether the
// whole text is selected (so the next key replaces it).
struct AddressEntry {
    ShortString<15>& text;
    uint8_t& octetDigits;
    uint8_t& dots;
    bool& selected;
};

// A released key in "EnterIP": digits of both rows and the two full stops;
// a fourth group stops at three digits and a full group puts its dot itself.
void TypeAddressKey(AddressEntry entry, int key);
// Backspace in "EnterIP".
void EraseAddressChar(AddressEntry entry);

} // namespace vv
