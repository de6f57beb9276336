#include "ui/lobby_input.h"

#include "platform/keys.h"

namespace vv {

namespace {

struct ItemBox {
    int item;
    int left, rightPad, top, bottomPad; // left < X < rightPad + W, top < Y < bottomPad + H
    uint8_t hint;
};

// Every button box is its picture grown by 20 pixels on each side.
constexpr ItemBox kListBoxes[] = {
    {1, 430, 470, 172, 212, 2}, {2, 430, 470, 225, 265, 3}, {5, -1, 39, 441, 481, 6},
    {6, 298, 338, 439, 479, 7}, {7, 4, 44, 498, 538, 8},
};
constexpr ItemBox kRoomBoxes[] = {
    {1, 425, 465, 174, 214, 0},
    {2, 425, 465, 234, 274, 0},
    {3, -1, 39, 450, 490, 2},
    {4, 4, 44, 498, 538, 3},
};

template <std::size_t N>
void TestItems(const ItemBox (&boxes)[N], int x, int y, const ItemSizes& sizes, LobbyHit& hit,
               HoverState& flags) {
    for (const ItemBox& b : boxes) {
        const ItemSize s = sizes[std::size_t(b.item)];
        if (!Inside(x, y, b.left, b.rightPad + s.w, b.top, b.bottomPad + s.h)) continue;
        hit.selected = b.item;
        flags.HoverItem[b.item] = true;
        if (b.hint) hit.hint = b.hint;
    }
}

constexpr int kRowTop = 222;
constexpr int kRowStep = 24;

} // namespace

LobbyHit HitTestLobby(Screen screen, int x, int y, const ItemSizes& sizes, int selected, int sessionCount,
                      HoverState& flags) {
    LobbyHit hit{selected, 0};
    if (screen == Screen::Room) {
        TestItems(kRoomBoxes, x, y, sizes, hit, flags);
        return hit;
    }
    if (screen != Screen::Lobby) return hit;

    TestItems(kListBoxes, x, y, sizes, hit, flags);
    flags.HoverSessionName = Within(x, y, 471, 744, 318, 371);
    if (flags.HoverSessionName) hit.selected = 3, hit.hint = 4;
    flags.HoverPlayerName = Within(x, y, 471, 744, 396, 449);
    if (flags.HoverPlayerName) hit.selected = 4, hit.hint = 5;

    flags.HoverSessionRow = false;
    if (sessionCount >= 1 && sessionCount <= 9) {
        for (int r = 0; r < sessionCount; ++r) {
            if (!Inside(x, y, 25, 415, kRowTop + kRowStep * r, kRowTop + kRowStep + kRowStep * r)) continue;
            flags.HoveredSessionRow = r;
            flags.HoverSessionRow = true;
            hit.hint = 11;
        }
    }
    return hit;
}

uint8_t LobbyHintForItem(Screen screen, int selected) {
    if (screen == Screen::Lobby) return uint8_t(selected + 1);
    if (screen == Screen::Room) return selected > 2 ? uint8_t(selected - 1) : 1;
    return 0;
}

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

bool AddressKey(int key) {
    return (key >= '0' && key <= '9') || (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) || key == kPadDot ||
           key == kMainDot;
}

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
    if (!(e.dots < 3 || (e.dots == 3 && e.octetDigits < 3))) return;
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
        const char digit = key >= vk::Numpad0 ? char('0' + key - vk::Numpad0) : char(key);
        if (e.text.Append(digit)) ++e.octetDigits;
    }
    CloseFullGroup(e);
}

void EraseAddressChar(AddressEntry e) {
    if (e.selected) {
        e.text.Clear();
        e.octetDigits = e.dots = 0;
        e.selected = false;
        return;
    }
    const std::string_view t = e.text.View();
    if (t.empty()) return;
    if (t.back() == '.' && e.dots > 0) {
        --e.dots;
        e.octetDigits = 3;
    } else if (e.octetDigits > 0) {
        --e.octetDigits;
    }
    e.text.PopBack();
}

} // namespace vv
