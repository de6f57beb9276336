#pragma once
// What the lobby keeps between its screens: the game list as last built, the
// chosen row and the help line. The round count and the typed round text live
// in the sea state and the text-entry state, which the receive handler also
// writes; the names live in the settings record.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/short_string.h"
#include "sprites/sprite.h"
#include "ui/menu_sprites.h"

namespace vv {

struct LobbyState {
    static constexpr int kRows = 10;
    static constexpr uint8_t kNoRow = 255;
    // How long a joiner waits for the earliest player's answer.
    static constexpr uint64_t kJoinAnswerMs = 5000;

    using SessionKey = std::array<uint8_t, 16>;

    // Names shown in the game list, row 0 first (Windows-1251), each at most
    // the table's 15 characters.
    std::array<ShortString<15>, kRows> GameTable{};
    // Rows whose session was found playing when someone tried to join it.
    // Kept beside the name, not in it: a session may well be called "Game1".
    std::array<bool, kRows> RowInGame{};
    // Players in each row's session and its limit, as its host last answered.
    std::array<uint8_t, kRows> RowPlayers{};
    std::array<uint8_t, kRows> RowMaxPlayers{};
    // Rows found through our service's directory rather than on the network.
    std::array<bool, kRows> RowInternet{};
    // The sessions found playing, by instance, so the mark survives a new
    // listing that puts the session on another row.
    std::vector<SessionKey> InGameSessions;
    // The chosen row, 0..9; kNoRow when none.
    uint8_t SelectedRow = 0;
    // The row under the pointer.
    uint8_t HoverRow = 0;
    // Which help line the lobby screens show.
    uint8_t Hint = 0;
    // Where the last listing asked: empty for the local network, else the
    // address typed. Shown above the list, so the player knows what
    // "Обновить" lists again.
    std::string ListedAddress;
    // A listing was made (and so an empty list means nothing was found).
    bool Listed = false;
    // The address could not be asked at all (it is no address).
    bool AddressUnusable = false;
    // The listing asked our service for internet games too, and whether the
    // service could not be reached.
    bool InternetAsked = false;
    bool InternetUnavailable = false;
    // Short notices about the session's players (Windows-1251), each shown
    // until its time; the room and the round show them.
    struct Notice {
        std::string text;
        uint64_t untilMs = 0;
    };
    std::vector<Notice> Notices;
    // The host as last seen, so a change of host is told; 0 outside a session.
    uint32_t HostId = 0;
    // The room's frame sprite while "MP2" is on show.
    SpriteRef<TFonB> RoomPanel;

    bool PlayingSession(const SessionKey& key) const {
        return std::find(InGameSessions.begin(), InGameSessions.end(), key) != InGameSessions.end();
    }
};

} // namespace vv
