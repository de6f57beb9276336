#pragma once
// The texts of the lobby scenes, written over their panels each frame: the
// game list with its name fields ("MP"), the room's players ("MP2"), the
// address being typed ("EnterIP"), the help lines, and the wait notice shown
// before the network is asked anything that takes time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "ui/lobby_items.h"
#include "ui/lobby_state.h"

namespace vv {

struct RoomPlayerLine {
    std::string name; // Windows-1251, as the session gives it
    uint8_t lobbyState = 0;
};

// What the lobby scenes show; the main window gathers it each frame.
struct LobbyTextView {
    LobbyTextView(std::string_view sceneName, const LobbyState& state) : scene(sceneName), lobby(state) {}

    std::string_view scene;
    const LobbyState& lobby;
    uint8_t frameCounter = 0;
    int selectedItem = 0;
    // How many sessions the transport's current listing holds.
    int sessionCount = 0;
    bool hoverSessionRow = false;
    int hoveredSessionRow = 0;
    std::string_view sessionName, playerName;
    bool editSessionName = false, editPlayerName = false;
    // A game created now is listed on the internet.
    bool announce = false;
    // The room.
    std::vector<RoomPlayerLine> players;
    bool editRounds = false;
    std::string_view roundsText;
    std::string rounds;
    // "EnterIP".
    std::string_view ipText;
    bool ipSelected = false;
    // The room: whether this player hosts, and the game's name.
    bool host = false;
    std::string gameName;
};

// What the game list says of its listing (Windows-1251): where it asked, and,
// when it found nothing, that nothing was found there and what to do.
struct ListingText {
    std::string caption;
    std::string empty, advice; // both empty while the list has rows
    // Said when the internet's games were asked for and could not be had.
    std::string internet;
};
ListingText DescribeListing(const LobbyState& lobby, int sessionCount);

// The help line `hint` of the game list, empty for a number it does not know.
std::string LobbyHintText(uint8_t hint);
// A player's name as the room and the game show it: the game's 10 characters.
std::string ShownPlayerName(std::string_view name);

// The notices of a player who left and of a new host.
std::string LeftNotice(std::string_view playerName);
std::string NewHostNotice(std::string_view hostName, bool self);
// Notices drawn over the room (beside its buttons) or the round (under the HUD band).
void DrawNotices(Canvas& canvas, const std::vector<std::string>& notices, bool room);

void DrawLobbyTexts(Canvas& canvas, const LobbyTextView& view);
void DrawRoomTexts(Canvas& canvas, const LobbyTextView& view);
void DrawEnterIpTexts(Canvas& canvas, const LobbyTextView& view);
// "Пожалуйста ждите ...", centred on x = 400 in a dark box of its own across
// kWaitNoticeTop..kWaitNoticeBottom: higher up it would lie over the
// subtitle under the title, and the screen under it shows through a bare text.
inline constexpr int kWaitNoticeTop = 276;
inline constexpr int kWaitNoticeBottom = 324;
void DrawWaitNotice(Canvas& canvas);

} // namespace vv
