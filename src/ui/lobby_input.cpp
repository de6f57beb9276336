/*
 * Hit tests the pointer against the lobby's two screens and turns keys into lobby text: the game
 * list's and the room's item boxes, the game list's name fields, internet switch and session rows,
 * the help line a key selection shows, the round count typed as digits, and the server address
 * typed group by group. HitTestLobby starts from the current selection and lets each later box
 * overwrite it. The address functions write through the references in AddressEntry, keeping its
 * digit and dot counters in step with the stored text.
 */
#include "ui/lobby_input.h"

#include "platform/keys.h"
#include "ui/lobby_items.h"

namespace vv {

namespace {

// Later boxes win where two overlap, as the order walks them.
template <std::size_t N, std::size_t M>
void TestItems(const LobbyItemRow (&rows)[N], const std::array<int, M>& order, int x, int y,
               const ItemSizes& sizes, LobbyHit& hit, HoverState& flags) {
    for (const int item : order) {
        // Rows are indexed by item number, so each order entry picks its own row. An item that
        // matches overwrites any earlier match's selection, but it replaces the hint only when the
        // row asks the pointer to show it.
        const LobbyItemRow& r = rows[std::size_t(item)];
        if (!r.boxed) continue;
        const ItemSize s = sizes[std::size_t(item)];
        if (!Inside(x, y, r.box.left, r.box.rightPad + s.w, r.box.top, r.box.bottomPad + s.h)) continue;
        hit.selected = item;
        flags.HoverItem[std::size_t(item)] = true;
        if (r.pointerHint) hit.hint = r.hint;
    }
}

constexpr int kRowTop = 222;
constexpr int kRowStep = 24;

} // namespace

LobbyHit HitTestLobby(Screen screen, int x, int y, const ItemSizes& sizes, int selected, int sessionCount,
                      HoverState& flags) {
    // The hint starts at 0, so a pointer outside every box leaves the help line as it is.
    LobbyHit hit{selected, 0};
    if (screen == Screen::Room) {
        TestItems(kRoomItems, kRoomOrder, x, y, sizes, hit, flags);
        return hit;
    }
    if (screen != Screen::Lobby) return hit;

    // The name fields and the internet switch are tested after the item boxes, so inside their
    // frames they take the selection over any button box tested before.
    TestItems(kLobbyItems, kLobbyOrder, x, y, sizes, hit, flags);
    flags.HoverSessionName = Within(x, y, 471, 744, 318, 371);
    if (flags.HoverSessionName) hit.selected = lobby_menu::SessionName, hit.hint = kHintSessionName;
    flags.HoverPlayerName = Within(x, y, 471, 744, 396, 449);
    if (flags.HoverPlayerName) hit.selected = lobby_menu::PlayerName, hit.hint = kHintPlayerName;
    const TextItemBox& a = kAnnounceBox;
    flags.HoverAnnounce = Within(x, y, a.left, a.right, a.top, a.bottom);
    if (flags.HoverAnnounce) hit.selected = lobby_menu::Announce, hit.hint = kHintAnnounce;

    // Only the flag is cleared: HoveredSessionRow keeps its last row while no row is hovered. A
    // row sets the help line but never the selection.
    flags.HoverSessionRow = false;
    if (sessionCount >= 1 && sessionCount <= 9) {
        for (int r = 0; r < sessionCount; ++r) {
            // Each row spans x 25 to 415 and 24 pixels down from 222 + 24·r. For example, row 2
            // spans y 270 to 294.
            if (!Inside(x, y, 25, 415, kRowTop + kRowStep * r, kRowTop + kRowStep + kRowStep * r)) continue;
            flags.HoveredSessionRow = r;
            flags.HoverSessionRow = true;
            hit.hint = kHintGames;
        }
    }
    return hit;
}

uint8_t LobbyHintForItem(Screen screen, int selected) {
    // The keys only ever stop on the screen's own items.
    if (screen == Screen::Lobby && selected >= 1 && selected <= kLobbyItemCount)
        return kLobbyItems[selected].hint;
    if (screen == Screen::Room && selected >= 1 && selected <= kRoomItemCount)
        return kRoomItems[selected].hint;
    return kHintNone;
}

// Takes at most three digits: "12" gives 12, while "1000" and "1a" give 0.
int RoundsValue(std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return 0;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

namespace {
constexpr int kPadDot = 110;
constexpr int kMainDot = 190;

// Accepts the digits of the main row and the numeric pad, and the two dot keys.
bool AddressKey(int key) {
    return (key >= '0' && key <= '9') || (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) || key == kPadDot ||
           key == kMainDot;
}

// A group counts as full at three digits. The dot it adds opens the next group, except in the
// fourth group, which takes no dot after it.
void CloseFullGroup(AddressEntry& e) {
    if (e.octetDigits > 2 && e.dots < 3) {
        e.text.Append('.');
        ++e.dots;
        e.octetDigits = 0;
    }
}
} // namespace

void TypeAddressKey(AddressEntry e, int key) {
    if (!AddressKey(key)) return;
    if (e.selected) {
        e.text.Clear();
        e.octetDigits = e.dots = 0;
        e.selected = false;
    }
    // Refuses every key once the fourth group holds three digits.
    if (!(e.dots < 3 || (e.dots == 3 && e.octetDigits < 3))) return;
    // After a backspace removes a dot, the group before it is counted as full. This puts that dot
    // back before the new key, so a typed digit starts the next group and a typed dot is not
    // doubled.
    CloseFullGroup(e);
    if (key == kPadDot || key == kMainDot) {
        const std::string_view t = e.text.View();
        if (t.empty() || t.back() != '.') {
            // The dot counts only when it was stored: a full field drops it.
            if (e.text.Append('.')) {
                ++e.dots;
                e.octetDigits = 0;
            }
        }
    } else {
        // Numpad keys map to '0' plus their offset from Numpad0. Main-row keys already are their
        // digit characters.
        const char digit = key >= vk::Numpad0 ? char('0' + key - vk::Numpad0) : char(key);
        if (e.text.Append(digit)) ++e.octetDigits;
    }
    // A third digit closes its group at once, so "192" becomes "192." and the counters read 1 dot
    // and 0 digits.
    CloseFullGroup(e);
}

// While the whole address is selected, backspace clears it all, not just one character.
void EraseAddressChar(AddressEntry e) {
    if (e.selected) {
        e.text.Clear();
        e.octetDigits = e.dots = 0;
        e.selected = false;
        return;
    }
    const std::string_view t = e.text.View();
    if (t.empty()) return;
    // Removing a dot reopens the group before it as full, at three digits.
    if (t.back() == '.' && e.dots > 0) {
        --e.dots;
        e.octetDigits = 3;
    } else if (e.octetDigits > 0) {
        --e.octetDigits;
    }
    e.text.PopBack();
}

} // namespace vv
