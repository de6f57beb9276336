/*
 * Draws the lobby's text with a Canvas: the game list with its rows, listing state, name fields
 * and internet switch; the room's players, help line and round count; the address entry; player
 * notices; and the wait box. All the words are converted to Windows-1251 once, by T(). Each
 * drawing function sets its own font, colour and pen before it writes, because the next one may
 * have changed them. DescribeListing and LobbyHintText pick the words from the lobby state,
 * separately from the drawing.
 */
#include "ui/lobby_text.h"

#include "platform/cp1251.h"
#include "ui/scene_text.h"

namespace vv {

namespace {

constexpr const char* kDisplayFont = "DS Goose";
constexpr const char* kSansFont = "Arial";
constexpr int kRowTop = 222;
constexpr int kRowStep = 24;
constexpr std::size_t kNameChars = 10;
// Internet rows are drawn in a pale blue beside the LAN's white.
constexpr Rgb kInternetRow{150, 205, 255};

struct Texts {
    // Indexed by hint number, from 0 (no line) to kHintGames. These are the game list's words
    // only; the room's lines are picked in DrawRoomTexts.
    std::string hints[kHintGames + 1] = {
        {},
        Utf8ToCp1251("Нажмите СОЗДАТЬ ИГРУ."),
        Utf8ToCp1251("Присоединиться к игре, выбранной в таблице слева."),
        Utf8ToCp1251("Создать игру. Вы становитесь сервером."),
        Utf8ToCp1251("Название новой игры."),
        Utf8ToCp1251("Имя игрока."),
        Utf8ToCp1251("Обновить таблицу игр."),
        Utf8ToCp1251("Ввести прямой IP адрес сервера (для продвинутых пользователей)."),
        Utf8ToCp1251("Назад в главное меню."),
        Utf8ToCp1251("Выберете игру в таблице слева и введите имя игрока!"),
        Utf8ToCp1251("Введите название новой игры и имя игрока!"),
        Utf8ToCp1251("Игры."),
    };
    std::string inPlay = Utf8ToCp1251("Эта игра уже идёт. Дождитесь её конца или выберите другую.");
    std::string full = Utf8ToCp1251("В этой игре нет свободных мест. Выберите другую игру.");
    std::string gone = Utf8ToCp1251("Этой игры больше нет. Таблица игр обновлена.");
    std::string noAnswer = Utf8ToCp1251("Игра не ответила. Попробуйте ещё раз или выберите другую.");
    std::string announce =
        Utf8ToCp1251("Показывать созданную вами игру всем в интернете: её найдёт и сможет войти любой.");
    std::string announceLabel = Utf8ToCp1251("Видна в интернете");
    std::string onlyHostStarts = Utf8ToCp1251("Начать игру может только её создатель.");
    std::string notAllReady = Utf8ToCp1251("Не все игроки готовы. Дождитесь, когда все нажмут ГОТОВ.");
    std::string hostSetsRounds = Utf8ToCp1251("Количество раундов устанавливает создатель игры.");
    std::string onLan = Utf8ToCp1251("в локальной сети");
    std::string onLanAndInternet = Utf8ToCp1251("в локальной сети и в интернете");
    std::string internetUnavailable = Utf8ToCp1251("интернет-игры не получены");
    std::string noneAnywhere = Utf8ToCp1251("Ни в локальной сети, ни в интернете игр не найдено.");
    std::string internetMark = Utf8ToCp1251("интернет");
    std::string atAddress = Utf8ToCp1251("по адресу ");
    std::string noneOnLan = Utf8ToCp1251("В локальной сети игр не найдено.");
    std::string createOrRefresh = Utf8ToCp1251("Создайте свою или нажмите «Обновить».");
    std::string noneAt = Utf8ToCp1251("По адресу %s игр не найдено.");
    std::string nothingAt = Utf8ToCp1251("По адресу %s ничего не найдено.");
    std::string checkAddress = Utf8ToCp1251("Проверьте адрес или нажмите «Обновить».");
    std::string notAnAddress = Utf8ToCp1251("Адрес - это четыре числа через точку.");
    std::string noRoom = Utf8ToCp1251("мест нет");
    std::string gameCaption = Utf8ToCp1251("Игра: ");
    std::string left = Utf8ToCp1251("Игрок %s вышел из игры.");
    std::string newHost = Utf8ToCp1251("Игру теперь ведёт %s.");
    std::string selfHost = Utf8ToCp1251("Игру теперь ведёте вы.");
    std::string pressReady = Utf8ToCp1251("Нажмите ГОТОВ.");
    std::string waitAll = Utf8ToCp1251("Дождитесь, когда все будут готовы и нажмите СТАРТ.");
    std::string setRounds = Utf8ToCp1251("Установить количество раундов.");
    std::string backRoom = Utf8ToCp1251("Назад в предыдущее меню.");
    std::string states[3] = {Utf8ToCp1251("не Готов"), Utf8ToCp1251("  Готов"), Utf8ToCp1251(" в Игре")};
    std::string enterIp = Utf8ToCp1251("         Введите IP");
    std::string thenEnter = Utf8ToCp1251("Затем нажмите \"ENTER\"");
    std::string wait = Utf8ToCp1251("Пожалуйста ждите ...");
};

// The static is built on the first call, so every conversion runs once.
const Texts& T() {
    static const Texts texts;
    return texts;
}

// Rows are counted from 0 but shown from 1: Row(0, "Game") gives "1.  Game".
std::string Row(int i, std::string_view name) {
    return std::to_string(i + 1) + ".  " + std::string(name);
}

// Replaces only the first "%s". A pattern without one comes back unchanged.
std::string Filled(const std::string& pattern, std::string_view value) {
    const std::size_t at = pattern.find("%s");
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + std::string(value) + pattern.substr(at + 2);
}

// The typed text gets a cursor while it is being edited; one more than kNameChars, 11, is passed
// as the limit.
std::string Field(std::string_view text, bool editing, uint8_t frame) {
    return editing ? WithCursor(text, frame, true, kNameChars + 1) : std::string(text);
}

} // namespace

// The caption names where the list was asked: a typed address; the local network and the internet
// together only when the internet games arrived; otherwise the local network alone.
ListingText DescribeListing(const LobbyState& lobby, int sessionCount) {
    ListingText t;
    const bool byAddress = !lobby.ListedAddress.empty();
    const bool internet = !byAddress && lobby.InternetAsked && !lobby.InternetUnavailable;
    t.caption = byAddress ? T().atAddress + lobby.ListedAddress : internet ? T().onLanAndInternet : T().onLan;
    // If the internet could not be reached, the caption stays the LAN's, and this separate note is
    // shown only after a listing.
    if (lobby.Listed && lobby.InternetAsked && lobby.InternetUnavailable)
        t.internet = T().internetUnavailable;
    // The empty-list message and advice appear only after a listing that found no session.
    if (!lobby.Listed || sessionCount > 0) return t;
    if (!byAddress) {
        t.empty = internet ? T().noneAnywhere : T().noneOnLan;
        t.advice = T().createOrRefresh;
    } else if (lobby.AddressUnusable) {
        t.empty = Filled(T().nothingAt, lobby.ListedAddress);
        t.advice = T().notAnAddress;
    } else {
        t.empty = Filled(T().noneAt, lobby.ListedAddress);
        t.advice = T().checkAddress;
    }
    return t;
}

// Hints 12 to 16 have their own strings; 1 to 11 come from the table. Any other number, including
// the room's 20 to 22, gives an empty string, which draws nothing.
std::string LobbyHintText(uint8_t hint) {
    switch (hint) {
    case kHintInPlay:
        return T().inPlay;
    case kHintFull:
        return T().full;
    case kHintGone:
        return T().gone;
    case kHintNoAnswer:
        return T().noAnswer;
    case kHintAnnounce:
        return T().announce;
    default:
        return hint <= kHintGames ? T().hints[hint] : std::string();
    }
}

namespace {

// Above the list: where it was asked; in it, when it is empty, that nothing
// was found there and what to do.
void DrawListingState(Canvas& canvas, const LobbyTextView& v) {
    const ListingText t = DescribeListing(v.lobby, v.sessionCount);
    // In the lettering and colour of the list's own heading, beside it.
    canvas.SetFont(kDisplayFont, 12, false);
    canvas.SetFontColor(Rgb{214, 244, 248});
    canvas.TextOut(88, 198, t.caption);
    // Beside the caption, in amber: the LAN's rows under it are still good.
    if (!t.internet.empty()) {
        canvas.SetFontColor(Rgb{255, 200, 110});
        // Placed 10 pixels past the caption's measured width, so it follows captions of any
        // length.
        canvas.TextOut(88 + canvas.TextWidth(t.caption) + 10, 198, t.internet);
    }
    canvas.SetFontColor(kWhite);
    if (t.empty.empty()) return;
    canvas.SetFont(kSansFont, 12, true);
    // Both lines are centred on x 220, half their width to each side, with the advice 24 pixels
    // below the message.
    canvas.TextOut(220 - canvas.TextWidth(t.empty) / 2, 300, t.empty);
    canvas.SetFont(kSansFont, 11, false);
    canvas.TextOut(220 - canvas.TextWidth(t.advice) / 2, 324, t.advice);
}

// Players out of the limit, and why the row cannot be joined.
void DrawRowMarks(Canvas& canvas, const LobbyState& lobby, int i) {
    const int y = kRowTop + kRowStep * i;
    const std::size_t r = std::size_t(i);
    // The count is shown only when the host reported a limit above 0.
    if (lobby.RowMaxPlayers[r] > 0)
        canvas.TextOut(270, y,
                       std::to_string(lobby.RowPlayers[r]) + "/" + std::to_string(lobby.RowMaxPlayers[r]));
    // "in Game" takes precedence over "full": a session at 4/4 that is playing shows "in Game",
    // and one not playing shows "мест нет".
    if (lobby.RowInGame[r])
        canvas.TextOut(330, y, "in Game");
    else if (lobby.RowMaxPlayers[r] > 0 && lobby.RowPlayers[r] >= lobby.RowMaxPlayers[r])
        canvas.TextOut(330, y, T().noRoom);
}

// An internet row says so in small letters under its count, in the colour
// its name is drawn in.
void DrawInternetMark(Canvas& canvas, int i) {
    canvas.SetFont(kSansFont, 8, false);
    // Drawn 15 pixels under the row's top. The row font is set back afterwards so the next row's
    // name keeps its size.
    canvas.TextOut(270, kRowTop + kRowStep * i + 15, T().internetMark);
    canvas.SetFont(kDisplayFont, 16, false);
}

// A box that is filled while a created game is listed on the internet, and
// its label; selected, both are framed as the name fields are.
void DrawAnnounceSwitch(Canvas& canvas, const LobbyTextView& v) {
    const TextItemBox& b = kAnnounceBox;
    // With the box's top at 506 this gives 518: an 18-pixel square from x 473 to 491. The mark
    // inside it is filled by a 5-pixel pen around a 10-pixel square.
    const int top = b.top + 12;
    // The box lines up with the name fields' frames above.
    canvas.SetPen(kWhite, 2);
    canvas.Rectangle(b.left + 8, top, b.left + 26, top + 18);
    if (v.announce) {
        canvas.SetPen(kInternetRow, 5);
        canvas.Rectangle(b.left + 12, top + 4, b.left + 22, top + 14);
    }
    canvas.SetFont(kDisplayFont, 16, false);
    canvas.SetFontColor(v.announce ? kInternetRow : kWhite);
    canvas.TextOut(b.left + 34, top - 1, T().announceLabel);
    if (v.selectedItem == lobby_menu::Announce) {
        canvas.SetPen(kWhite, 3);
        // The selection frame spans the whole pointer box, inset 4 pixels at the top and bottom.
        canvas.Rectangle(b.left, b.top + 4, b.right, b.bottom - 4);
    }
}

} // namespace

std::string ShownPlayerName(std::string_view name) {
    // Keeps the first 10 characters; shorter names are unchanged.
    return std::string(name.substr(0, kNameChars));
}

void DrawLobbyTexts(Canvas& canvas, const LobbyTextView& v) {
    const LobbyState& lobby = v.lobby;
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, false);

    // Only rows the current listing holds: a row left from an earlier listing
    // names a session that may no longer be there.
    const int rows = std::min(v.sessionCount, LobbyState::kRows);
    // A kNoRow selection (255) never equals a row index, so then no row is red. Red wins over the
    // internet colour.
    const int s = lobby.SelectedRow;
    for (int i = 0; i < rows; ++i) {
        const bool internet = lobby.RowInternet[size_t(i)];
        canvas.SetFontColor(i == s ? kRed : internet ? kInternetRow : kWhite);
        canvas.TextOut(30, kRowTop + kRowStep * i, Row(i, lobby.GameTable[size_t(i)].View()));
        DrawRowMarks(canvas, lobby, i);
        if (internet) DrawInternetMark(canvas, i);
    }
    DrawListingState(canvas, v);
    canvas.SetFont(kDisplayFont, 16, false);

    canvas.SetFont(kDisplayFont, 22, false);
    canvas.SetFontColor(kWhite);
    canvas.TextOut(475, 332, Field(v.sessionName, v.editSessionName, v.frameCounter));
    canvas.TextOut(475, 410, Field(v.playerName, v.editPlayerName, v.frameCounter));

    DrawAnnounceSwitch(canvas, v);

    canvas.SetPen(kWhite, 3);
    if (v.selectedItem == lobby_menu::SessionName) canvas.Rectangle(470, 329, 745, 365);
    if (v.selectedItem == lobby_menu::PlayerName) canvas.Rectangle(470, 407, 745, 443);
    if (v.hoverSessionRow) {
        const int r = v.hoveredSessionRow;
        // The frame runs 27 pixels down from the row's top, 3 more than the row step.
        canvas.Rectangle(25, kRowTop + kRowStep * r, 412, 249 + kRowStep * r);
    }

    canvas.SetFont(kSansFont, 12, true);
    canvas.SetFontColor(kBlack);
    const std::string hint = LobbyHintText(lobby.Hint);
    if (!hint.empty()) canvas.TextOut(25, 557, hint);
}

void DrawRoomTexts(Canvas& canvas, const LobbyTextView& v) {
    // Players stand 25 pixels apart. A lobbyState above 2 has no word, so only the name is drawn.
    for (std::size_t i = 0; i < v.players.size(); ++i) {
        const int y = kRowTop + 25 * int(i);
        canvas.SetBrushClear(true);
        canvas.SetFont(kDisplayFont, 16, false);
        canvas.SetFontColor(kWhite);
        canvas.TextOut(40, y, ShownPlayerName(v.players[i].name));
        if (v.players[i].lobbyState < 3) canvas.TextOut(275, y, T().states[v.players[i].lobbyState]);
    }

    canvas.SetFont(kSansFont, 12, true);
    canvas.SetFontColor(kBlack);
    // Any other hint value leaves the room's help line empty.
    if (v.lobby.Hint == kHintPressReady) {
        canvas.TextOut(25, 557, T().pressReady);
        canvas.TextOut(25, 575, T().waitAll);
    } else if (v.lobby.Hint == kHintSetRounds) {
        canvas.TextOut(25, 557, T().setRounds);
    } else if (v.lobby.Hint == kHintBackToList) {
        canvas.TextOut(25, 557, T().backRoom);
    } else if (v.lobby.Hint == kHintOnlyHostStarts) {
        canvas.TextOut(25, 557, T().onlyHostStarts);
    } else if (v.lobby.Hint == kHintNotAllReady) {
        canvas.TextOut(25, 557, T().notAllReady);
    } else if (v.lobby.Hint == kHintHostSetsRounds) {
        canvas.TextOut(25, 557, T().hostSetsRounds);
    }

    // The game's name, under the room's own words on the right.
    if (!v.gameName.empty()) {
        canvas.SetFont(kDisplayFont, 20, false);
        canvas.SetFontColor(kWhite);
        canvas.TextOut(450, 380, T().gameCaption + v.gameName);
    }

    canvas.SetFont(kDisplayFont, 22, true);
    canvas.SetFontColor(kWhite);
    // While the round count is being edited, the typed text is shown with a cursor and a limit of
    // 3.
    canvas.TextOut(300, 467,
                   v.editRounds ? WithCursor(v.roundsText, v.frameCounter, true, 3) : std::string(v.rounds));
}

void DrawEnterIpTexts(Canvas& canvas, const LobbyTextView& v) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, true);
    canvas.SetFontColor(kBlack);
    canvas.TextOut(290, 240, T().enterIp);
    canvas.TextOut(290, 260, T().thenEnter);
    canvas.SetFont(kDisplayFont, 22, true);
    canvas.SetFontColor(kWhite);
    // Centred on the text alone, so the blinking cursor does not shake it.
    const int w = canvas.TextWidth(v.ipText);
    if (v.ipSelected) {
        // The last address, selected: what is typed replaces it.
        canvas.SetPen(kHighlight, 28);
        // The 28-pixel pen turns this one-pixel-high rectangle into a band behind the text, 1
        // pixel wider than it on each side.
        canvas.Rectangle(390 - w / 2 - 1, 313, 390 + w / 2 + 1, 314);
        canvas.TextOut(390 - w / 2, 300, v.ipText);
        return;
    }
    canvas.TextOut(390 - w / 2, 300, WithCursor(v.ipText, v.frameCounter, false, 16));
}

std::string LeftNotice(std::string_view playerName) {
    return Filled(T().left, ShownPlayerName(playerName));
}

std::string NewHostNotice(std::string_view hostName, bool self) {
    return self ? T().selfHost : Filled(T().newHost, ShownPlayerName(hostName));
}

void DrawNotices(Canvas& canvas, const std::vector<std::string>& notices, bool room) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kSansFont, 12, true);
    for (std::size_t i = 0; i < notices.size(); ++i) {
        const std::string& n = notices[i];
        // In the room, notices stand left-aligned at x 450 from y 412. Elsewhere each one is
        // centred on x 400 from y 70. Both go 20 pixels apart.
        const int y = room ? 412 + 20 * int(i) : 70 + 20 * int(i);
        const int x = room ? 450 : 400 - canvas.TextWidth(n) / 2;
        // A dark copy under it keeps it readable over the bright sea.
        canvas.SetFontColor(kBlack);
        canvas.TextOut(x + 1, y + 1, n);
        canvas.SetFontColor(Rgb{255, 230, 120});
        canvas.TextOut(x, y, n);
    }
}

void DrawWaitNotice(Canvas& canvas) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 20, false);
    const int w = canvas.TextWidth(T().wait);
    const int mid = (kWaitNoticeTop + kWaitNoticeBottom) / 2;
    // A thick pen fills the box.
    const int half = (kWaitNoticeBottom - kWaitNoticeTop) / 2;
    canvas.SetPen(Rgb{12, 28, 56}, 2 * half);
    canvas.Rectangle(400 - w / 2 - 4, mid, 400 + w / 2 + 4, mid + 1);
    canvas.SetPen(kWhite, 2);
    // The frame is widened by half on each side because the thick pen spreads that far past the
    // filled band's ends.
    canvas.Rectangle(400 - w / 2 - 4 - half, kWaitNoticeTop, 400 + w / 2 + 4 + half, kWaitNoticeBottom);
    canvas.SetFontColor(kRed);
    canvas.TextOut(400 - w / 2, mid - 13, T().wait);
}

} // namespace vv
