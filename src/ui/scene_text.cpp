/*
 * Writes each scene's texts over its sprites every frame: DrawSceneTexts picks a drawer by scene
 * id, and each drawer sets the font, colour and brush it needs, since the canvas keeps what the
 * last caller left. Russian texts sit in one Texts object converted to Windows-1251 on first use
 * and shared through T(). The game screen adds the HUD numbers and, in a network game, the fish
 * labels, counters and results table from MultiplayerHud. Lobby scenes go to the lobby_text
 * drawers; notices and the exit question are drawn last, over everything else.
 */
#include "ui/scene_text.h"

#include <cstdio>

#include "platform/cp1251.h"
#include "ui/lobby_text.h"
#include "ui/menu_items.h"

namespace vv {

namespace {

constexpr const char* kDisplayFont = "DS Goose";
constexpr const char* kSansFont = "Arial";
// The player's own name over its fish, and the winner of a game.
constexpr Rgb kGold{255, 215, 0};

// The scenes' Russian texts, converted to Windows-1251 once.
struct Texts {
    std::string slash = "/";
    std::string fullScreen = Utf8ToCp1251("Полный экран");
    std::string windowed = Utf8ToCp1251("Оконный");
    std::string on = Utf8ToCp1251("Вкл");
    std::string off = Utf8ToCp1251("Выкл");
    std::string sendLine1 = Utf8ToCp1251("Отправить результат на");
    std::string sendLine2 = Utf8ToCp1251("  страницу рекордов?");
    std::string yes = Utf8ToCp1251("Да");
    std::string no = Utf8ToCp1251("Нет");
    std::string yesCaps = Utf8ToCp1251("ДА");
    std::string noCaps = Utf8ToCp1251("НЕТ");
    std::string yourResult = Utf8ToCp1251("Ваш результат: ");
    std::string enterName = Utf8ToCp1251("  Введите Ваше имя  ");
    std::string thenEnter = Utf8ToCp1251("Затем нажмите \"Enter\"");
    std::string clear = Utf8ToCp1251("Отчистить Рекорды?");
    std::string exitGame = Utf8ToCp1251("Выйти из игры?");
    std::string pause = Utf8ToCp1251("Пауза");
    std::string level = Utf8ToCp1251("Уровень ");
    std::string round = Utf8ToCp1251("Раунд ");
    std::string credit = Utf8ToCp1251("Водоворот: сделано нашей командой. Спасибо, что играете!");
    std::string winner = Utf8ToCp1251("Победитель: ");
    std::string draw = Utf8ToCp1251("Ничья: ");
    std::string nobody = Utf8ToCp1251("Победителя нет.");
    std::string stars1 = Utf8ToCp1251("Звёздочки после имени рыбки — сколько раз она выросла в раунде.");
    std::string stars2 = Utf8ToCp1251("Кто вырастет до конца, выигрывает раунд.");
};

// A function-local static: the conversions run once, on the first call, and every later call
// returns the same strings.
const Texts& T() {
    static const Texts texts;
    return texts;
}

// snprintf returns the length the whole text would need, so n is clamped to the 63 characters the
// buffer holds; a negative return gives an empty string.
std::string Format(const char* format, auto... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

// The two answers of a question; the selected one in white, the other black.
void DrawAnswers(Canvas& canvas, int selected, const std::string& yes, const std::string& no) {
    // A selection that is neither answer draws neither text.
    if (selected == answer::Yes) {
        canvas.SetFontColor(kWhite);
        canvas.TextOut(320, 310, yes);
        canvas.SetFontColor(kBlack);
        canvas.TextOut(390, 310, no);
    } else if (selected == answer::No) {
        canvas.SetFontColor(kWhite);
        canvas.TextOut(390, 310, no);
        canvas.SetFontColor(kBlack);
        canvas.TextOut(320, 310, yes);
    }
}

void DrawSend(Canvas& canvas, const SceneTextView& view) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, false);
    canvas.SetFontColor(kBlack);
    canvas.TextOut(270, 260, T().sendLine1);
    canvas.TextOut(270, 280, T().sendLine2);
    canvas.SetFont(kDisplayFont, 22, true);
    DrawAnswers(canvas, view.menu.SelectedItem, T().yes, T().no);
}

void DrawEnterName(Canvas& canvas, const SceneTextView& view) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, true);
    canvas.SetFontColor(kBlack);
    canvas.TextOut(290, 315, T().yourResult + Format("%8u", PlainScore(view.finalScore)));
    canvas.TextOut(260, 235, T().enterName);
    canvas.TextOut(260, 255, T().thenEnter);
    canvas.SetFont(kDisplayFont, 22, true);
    canvas.SetFontColor(kWhite);
    // The cut to 11 comes after the cursor is added, so an 11-character name shows without its
    // bar.
    canvas.TextOut(290, 280, WithCursor(view.text.EnteredName.View(), view.frameCounter, false, 11));
}

void DrawClear(Canvas& canvas, const SceneTextView& view) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, false);
    canvas.SetFontColor(kRed);
    canvas.TextOut(300, 250, T().clear);
    canvas.SetFont(kDisplayFont, 22, true);
    canvas.SetFontColor(kWhite);
    DrawAnswers(canvas, view.menu.SelectedItem, T().yes, T().no);
}

void DrawGameOver(Canvas& canvas) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 25, true);
    canvas.SetFontColor(kWhite);
    canvas.TextOut(305, 280, "GAME OVER");
}

void DrawExitQuestion(Canvas& canvas, const SceneTextView& view) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 24, true);
    canvas.SetFontColor(kBlack);
    canvas.TextOut(270, 260, T().exitGame);
    canvas.SetFontColor(kWhite);
    DrawAnswers(canvas, view.menu.SelectedItem, T().yesCaps, T().noCaps);
}

} // namespace

// The bar blinks on a 32-frame cycle: firstHalf true shows it on counter values 0..15, false on
// 16..31. The cut applies after the bar is appended, so a text already at `cut` characters loses
// the bar.
std::string WithCursor(std::string_view text, uint8_t frameCounter, bool firstHalf, std::size_t cut) {
    std::string s(text);
    const bool lower = frameCounter % 32 < 16;
    if (lower == firstHalf) s += '|';
    if (s.size() > cut) s.resize(cut);
    return s;
}

std::string CreditLine() {
    return T().credit;
}

// Each setting's row holds both values split by a slash; the chosen value is drawn in white and
// the other in black, so both always show.
void DrawOptionsTexts(Canvas& canvas, const SceneTextView& view) {
    const Settings& s = view.settings;
    canvas.SetFont(kDisplayFont, 22, true);
    canvas.SetFontColor(kBlack);
    canvas.TextOut(300, 210, T().slash);
    canvas.TextOut(230, 275, T().slash);
    canvas.TextOut(230, 335, T().slash);

    // The values not chosen, in black ...
    if (s.Windowed)
        canvas.TextOut(320, 210, T().fullScreen);
    else
        canvas.TextOut(176, 210, T().windowed);
    if (s.MusicOn)
        canvas.TextOut(250, 275, T().off);
    else
        canvas.TextOut(176, 275, T().on);
    if (s.SoundOn)
        canvas.TextOut(250, 335, T().off);
    else
        canvas.TextOut(176, 335, T().on);

    // ... and the chosen ones in white.
    canvas.SetFontColor(kWhite);
    if (s.Windowed)
        canvas.TextOut(176, 210, T().windowed);
    else
        canvas.TextOut(320, 210, T().fullScreen);
    if (s.MusicOn)
        canvas.TextOut(176, 275, T().on);
    else
        canvas.TextOut(250, 275, T().off);
    if (s.SoundOn)
        canvas.TextOut(176, 335, T().on);
    else
        canvas.TextOut(250, 335, T().off);

    // Back gets no frame here, since its highlight is a picture sprite; any other selection draws
    // nothing either.
    canvas.SetPen(kWhite, 3);
    // The selected row's frame.
    switch (view.menu.SelectedItem) {
    case options_menu::Display:
        canvas.Rectangle(171, 207, 535, 248);
        break;
    case options_menu::Music:
        canvas.Rectangle(171, 272, 320, 313);
        break;
    case options_menu::Sound:
        canvas.Rectangle(171, 332, 320, 373);
        break;
    case options_menu::AddText:
        canvas.Rectangle(260, 380, 455, 425);
        break;
    default:
        break;
    }

    canvas.SetFont(kDisplayFont, 22, true);
    // While EditAddText is set the text blinks a bar in the first half of each cycle and is cut to
    // 11 characters; otherwise the stored text is drawn whole.
    const std::string_view add = s.AddText.View();
    canvas.TextOut(268, 385,
                   view.text.EditAddText ? WithCursor(add, view.frameCounter, true, 11) : std::string(add));
}

void DrawHiScoresTexts(Canvas& canvas, const Settings& settings) {
    // The table holds its scores with the low bit flipped; the plain values are
    // read here and the table itself is left alone.
    auto name = [&](int entry) { return settings.HighScores[size_t(entry - 1)].Name.Str(); };
    auto score = [&](int entry) {
        return Format("%.10u", PlainScore(settings.HighScores[size_t(entry - 1)].Score));
    };

    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, false);
    canvas.SetFontColor(kRed);
    // Entry 1 stands in red with at most 11 name characters; entries 2 to 10 are black with at
    // most 12.
    canvas.TextOut(50, 215, "1        " + Format("%.11s", name(1).c_str()));
    canvas.TextOut(390, 215, score(1));

    canvas.SetFontColor(kBlack);
    // Rows step 24 pixels, so entry 9 lands at y 407; entry 10 at 431 keeps the step but starts 5
    // pixels further left for its two-digit number.
    for (int n = 2; n <= 9; ++n) {
        const int y = 215 + 24 * (n - 1);
        canvas.TextOut(50, y, std::to_string(n) + "        " + Format("%.12s", name(n).c_str()));
        canvas.TextOut(390, y, score(n));
    }
    canvas.TextOut(45, 431, "10       " + Format("%.12s", name(10).c_str()));
    canvas.TextOut(390, 431, score(10));
}

namespace {

// Font and brush are set once for every label; the colour is set per label, since an own label
// switches it twice.
void DrawFishLabels(Canvas& canvas, const MultiplayerHud& mp) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 12, false);
    for (const FishLabel& label : mp.labels) {
        if (!label.own) {
            canvas.SetFontColor(kRed);
            canvas.TextOut(label.x, label.y, label.text);
            continue;
        }
        // The player's own fish: its name in gold over a dark copy, so it is
        // found at once among the others and the sea's own fish.
        canvas.SetFontColor(kBlack);
        canvas.TextOut(label.x + 1, label.y + 1, label.text);
        canvas.SetFontColor(kGold);
        canvas.TextOut(label.x, label.y, label.text);
    }
}

// Centres on x = 400 by half the measured width, so the font must be set before the call.
void TextCentred(Canvas& canvas, int y, const std::string& text) {
    canvas.TextOut(400 - canvas.TextWidth(text) / 2, y, text);
}

// The verdict under the rows: the winner, a draw, or nobody.
std::string VerdictText(const ResultsVerdict& v) {
    if (v.kind == ResultsVerdict::Kind::Nobody) return T().nobody;
    std::string text = v.kind == ResultsVerdict::Kind::Winner ? T().winner : T().draw;
    for (std::size_t i = 0; i < v.names.size(); ++i)
        text += (i ? ", " : "") + Format("%.10s", v.names[i].c_str());
    return text;
}

// Drawn over the results panel that ends a network game; the canvas is still
// in the caption's font and colour.
void DrawResults(Canvas& canvas, const MultiplayerHud& mp) {
    canvas.SetFont(kDisplayFont, 22, false);
    canvas.SetFontColor(kBlack);
    canvas.TextOut(380, 400, "OK");
    // What the stars after the names in the round meant.
    canvas.SetFont(kDisplayFont, 13, false);
    canvas.SetFontColor(Rgb{159, 216, 230});
    TextCentred(canvas, 444, T().stars1);
    TextCentred(canvas, 462, T().stars2);
    // Without a results table only "OK" and the two star lines show.
    if (!mp.results) return;
    const ResultsVerdict verdict = VerdictOf(*mp.results);
    canvas.SetFont(kDisplayFont, 16, false);
    int k = 0;
    for (const ResultsRow& row : *mp.results) {
        // Tied players sort to the top, so the first names.size() rows are exactly the winner or
        // the draw; a three-way draw colours rows 1 to 3 gold.
        const bool won =
            verdict.kind != ResultsVerdict::Kind::Nobody && std::size_t(k) < verdict.names.size();
        canvas.SetFontColor(won ? kGold : kWhite);
        // Rows are 30 pixels apart from y 150, so the fourth row stands at 240.
        const int y = 150 + 30 * k;
        canvas.TextOut(70, y, std::to_string(k + 1));
        canvas.TextOut(120, y, Format("%.10s", row.name.c_str()));
        canvas.TextOut(315, y, Format("%3d", int(row.roundsWon)));
        canvas.TextOut(500, y, Format("%5d", int(row.frags)));
        canvas.TextOut(600, y, Format("%8u", row.score));
        ++k;
    }
    canvas.SetFont(kDisplayFont, 20, false);
    canvas.SetFontColor(kGold);
    TextCentred(canvas, 338, VerdictText(verdict));
}

} // namespace

void DrawGameTexts(Canvas& canvas, const SceneTextView& view) {
    // singlePlayer overrides a set multiplayer pointer: labels, plates and results appear only
    // when singlePlayer is false and multiplayer is non-null.
    const MultiplayerHud* mp = view.singlePlayer ? nullptr : view.multiplayer;
    if (mp) DrawFishLabels(canvas, *mp);

    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 20, false);
    canvas.SetFontColor(kHighlight);
    // The score field is 8 columns wide, right-aligned, read through PlainScore like the table's
    // scores.
    canvas.TextOut(650, 18, Format("%8u", PlainScore(view.hud.heldScore)));
    if (view.singlePlayer) {
        canvas.TextOut(50, 18, Format("%3d", view.hud.level));
    } else if (mp) {
        // The plates cover the level caption of the band.
        if (mp->drawPicture) {
            mp->drawPicture(10, 0, "Rounds");
            mp->drawPicture(158, 0, "Frags");
        }
        canvas.TextOut(50, 18, Format("%3d", mp->round));
        canvas.TextOut(200, 18, Format("%3d", mp->frags));
    }

    canvas.SetFont(kSansFont, 16, false); // colour unchanged
    // A zero or negative growCount leaves the spot blank.
    if (view.hud.growCount > 0) canvas.TextOut(338, 29, Format("%1d", view.hud.growCount));

    // The centre caption shows only while timer2Running, chosen in order: pause first, then the
    // round intro, then the level intro in single play, then the results.
    if (!view.timer2Running) return;
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 45, false);
    canvas.SetFontColor(kWhite);
    if (view.pauseFlag) {
        canvas.TextOut(320, 200, T().pause);
    } else if (view.roundIntro) {
        canvas.SetFont(kDisplayFont, 20, false);
        // In a network game the caption counts rounds; otherwise it reuses the level number.
        canvas.TextOut(350, 200, T().round + std::to_string(mp ? mp->round : view.hud.level));
    } else if (view.singlePlayer) {
        // A respawn pause shows no text: only the level intro does.
        if (!view.hud.fishProtected) {
            canvas.SetFont(kDisplayFont, 20, false);
            canvas.TextOut(350, 200, T().level + std::to_string(view.hud.level));
        }
    } else if (mp) {
        DrawResults(canvas, *mp);
    }
}

void DrawSceneTexts(Canvas& canvas, const SceneTextView& view) {
    canvas.SetBrushClear(true);
    canvas.SetFont(kDisplayFont, 16, true);
    canvas.SetFontColor(kWhite);
    // The credit line shows only when KeySum equals 188 and the scene is not the game.
    if (view.text.KeySum == 188 && view.scene != SceneId::Game) canvas.TextOut(10, 0, T().credit);

    const SceneId s = view.scene.Id();
    if (s == SceneId::Options)
        DrawOptionsTexts(canvas, view);
    else if (s == SceneId::HiScores)
        DrawHiScoresTexts(canvas, view.settings);
    else if (s == SceneId::Send)
        DrawSend(canvas, view);
    else if (s == SceneId::EnterName)
        DrawEnterName(canvas, view);
    else if (s == SceneId::Clear)
        DrawClear(canvas, view);
    else if (s == SceneId::Game || (s == SceneId::ExitGame && view.multiplayer))
        DrawGameTexts(canvas, view); // a multiplayer round shows on under the leave question
    else if (s == SceneId::GameOver2)
        DrawGameOver(canvas);
    else if (view.lobby && s == SceneId::MP)
        DrawLobbyTexts(canvas, *view.lobby);
    else if (view.lobby && s == SceneId::MP2)
        DrawRoomTexts(canvas, *view.lobby);
    else if (view.lobby && s == SceneId::EnterIP)
        DrawEnterIpTexts(canvas, *view.lobby);

    // Notices appear over the room, the round, and the round under the leave question; the flag
    // places them beside the room's buttons when the room is on show.
    if (!view.notices.empty() && (s == SceneId::MP2 || s == SceneId::Game || s == SceneId::ExitGame))
        DrawNotices(canvas, view.notices, s == SceneId::MP2);

    // Drawn last so the question lies over any scene text, including a network round left showing
    // under it.
    if (s == SceneId::Exit || s == SceneId::ExitGame) DrawExitQuestion(canvas, view);
}

} // namespace vv
