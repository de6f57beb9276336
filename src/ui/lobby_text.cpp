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

struct Texts {
    std::string hints[12] = {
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
    std::string pressReady = Utf8ToCp1251("Нажмите ГОТОВ.");
    std::string waitAll = Utf8ToCp1251("Дождитесь, когда все будут готовы и нажмите СТАРТ.");
    std::string setRounds = Utf8ToCp1251("Установить количество раундов.");
    std::string backRoom = Utf8ToCp1251("Назад в предыдущее меню.");
    std::string states[3] = {Utf8ToCp1251("не Готов"), Utf8ToCp1251("  Готов"), Utf8ToCp1251(" в Игре")};
    std::string enterIp = Utf8ToCp1251("         Введите IP");
    std::string thenEnter = Utf8ToCp1251("Затем нажмите \"ENTER\"");
    std::string wait = Utf8ToCp1251("Пожалуйста ждите ...");
};

const Texts& T() {
    static const Texts texts;
    return texts;
}

std::string Row(int i, std::string_view name) {
    return std::to_string(i + 1) + ".  " + std::string(name);
}

std::string Field(std::string_view text, bool editing, uint8_t frame) {
    return editing ? WithCursor(text, frame, true, kNameChars + 1) : std::string(text);
}

} // namespace

std::string LobbyHintText(uint8_t hint) {
    return hint < 12 ? T().hints[hint] : std::string();
}

std::string ShownPlayerName(std::string_view name) {
    return std::string(name.substr(0, kNameChars));
}

void DrawLobbyTexts(Canvas& canvas, const LobbyTextView& v) {
    const LobbyState& lobby = v.lobby;
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, false);

    // Only rows the current listing holds: a row left from an earlier listing
    // names a session that may no longer be there.
    const int rows = std::min(v.sessionCount, LobbyState::kRows);
    const int s = lobby.SelectedRow;
    if (s < rows) {
        canvas.SetFontColor(kRed);
        canvas.TextOut(30, kRowTop + kRowStep * s, Row(s, lobby.GameTable[size_t(s)].View()));
        if (lobby.RowInGame[size_t(s)]) canvas.TextOut(330, kRowTop + kRowStep * s, "in Game");
    }
    canvas.SetFontColor(kWhite);
    for (int i = 0; i < rows; ++i) {
        if (i == s) continue;
        canvas.TextOut(30, kRowTop + kRowStep * i, Row(i, lobby.GameTable[size_t(i)].View()));
        if (lobby.RowInGame[size_t(i)]) canvas.TextOut(330, kRowTop + kRowStep * i, "in Game");
    }

    canvas.SetFont(kDisplayFont, 22, false);
    canvas.SetFontColor(kWhite);
    canvas.TextOut(475, 332, Field(v.sessionName, v.editSessionName, v.frameCounter));
    canvas.TextOut(475, 410, Field(v.playerName, v.editPlayerName, v.frameCounter));

    canvas.SetPen(kWhite, 3);
    if (v.selectedItem == 3) canvas.Rectangle(470, 329, 745, 365);
    if (v.selectedItem == 4) canvas.Rectangle(470, 407, 745, 443);
    if (v.hoverSessionRow) {
        const int r = v.hoveredSessionRow;
        canvas.Rectangle(25, kRowTop + kRowStep * r, 412, 249 + kRowStep * r);
    }

    canvas.SetFont(kSansFont, 12, true);
    canvas.SetFontColor(kBlack);
    const std::string hint = LobbyHintText(lobby.Hint);
    if (!hint.empty()) canvas.TextOut(25, 557, hint);
}

void DrawRoomTexts(Canvas& canvas, const LobbyTextView& v) {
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
    if (v.lobby.Hint == 1) {
        canvas.TextOut(25, 557, T().pressReady);
        canvas.TextOut(25, 575, T().waitAll);
    } else if (v.lobby.Hint == 2) {
        canvas.TextOut(25, 557, T().setRounds);
    } else if (v.lobby.Hint == 3) {
        canvas.TextOut(25, 557, T().backRoom);
    }

    canvas.SetFont(kDisplayFont, 22, true);
    canvas.SetFontColor(kWhite);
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
    canvas.TextOut(390 - w / 2, 300, WithCursor(v.ipText, v.frameCounter, false, 16));
}

void DrawWaitNotice(Canvas& canvas) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 20, false);
    canvas.SetFontColor(kRed);
    canvas.TextOut(400 - canvas.TextWidth(T().wait) / 2, 110, T().wait);
}

} // namespace vv
