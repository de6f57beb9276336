// The six help pages: controls, eating and growing, levels and lives, the
// hazards with their pictures, scoring and records, multiplayer.
#include "art.h"

#include <cmath>
#include <vector>

namespace vv::art {
namespace {

// Every page is a 762×270 canvas, and all layout coordinates below are absolute pixels within it.
constexpr int kW = 762, kH = 270;
const Rgb kPage = Hex(0xEAF3EF), kPageLow = Hex(0xD3E6E2), kInk = Hex(0x12323F), kAccent = Hex(0x0F6C84);

// Draws the shared page frame: a rounded card inset a few pixels with a top-to-bottom gradient,
// the title at the upper left with an accent rule beneath it, and "number / 6" near the lower
// right.
void Page(Canvas& c, int number, const std::string& title) {
    cairo_t* cr = c.cr();
    RoundedRect(cr, 4, 3, kW - 8, kH - 6, 12);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kH);
    cairo_pattern_add_color_stop_rgb(p, 0, kPage.r, kPage.g, kPage.b);
    cairo_pattern_add_color_stop_rgb(p, 1, kPageLow.r, kPageLow.g, kPageLow.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x7FB8C4));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    TextStyle t;
    t.font = Font::Display;
    t.size = 22;
    t.fill = kAccent;
    DrawText(c, title, 24, 36, t);
    TextStyle n;
    n.font = Font::DisplayRegular;
    n.size = 12;
    n.fill = Hex(0x5A8592);
    DrawText(c, std::to_string(number) + " / 6", kW - 54, kH - 14, n);
    FillRect(cr, 24, 44, 300, 2, kAccent, 0.35);
}

// Body lines: plain text, shrunk if a line would run past `maxWidth`.
void Lines(Canvas& c, const std::vector<std::string>& lines, double x, double y, double maxWidth,
           double step = 25, double size = 15) {
    for (const std::string& l : lines) {
        TextStyle st;
        st.font = Font::DisplayRegular;
        st.size = size;
        st.fill = kInk;
        const double w = TextWidth(c.cr(), l, st.font, size);
        // Shrinking scales the size by maxWidth / w, so a 500-pixel line with a 470 limit drops
        // from 15 to 14.1. The line step stays fixed whatever the size.
        if (w > maxWidth) st.size = size * maxWidth / w;
        DrawText(c, l, x, y, st);
        y += step;
    }
}

// Draws a keyboard key in three steps: a grey copy offset 3 pixels down as its shadow, a gradient
// face, then an outline. The rounded path is rebuilt before each step.
void Key(Canvas& c, double x, double y, double w, double h, const std::string& label) {
    cairo_t* cr = c.cr();
    RoundedRect(cr, x, y + 3, w, h, 7);
    SetColor(cr, Hex(0x6D8A94));
    cairo_fill(cr);
    RoundedRect(cr, x, y, w, h, 7);
    VerticalGradient(cr, x, y, w, h, Hex(0xFFFFFF), Hex(0xD7E4E8));
    RoundedRect(cr, x, y, w, h, 7);
    SetColor(cr, Hex(0x3E5A64));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    TextStyle st;
    st.font = Font::SansBold;
    // label.size() counts bytes, so a single arrow (three bytes in UTF-8) gets the larger 26 size.
    // The cap of half the key height wins on small keys, giving 20 for the 40-high "P" key.
    st.size = std::min(label.size() <= 3 ? 26.0 : 18.0, h * 0.5);
    st.fill = kInk;
    // Offsetting the baseline by 0.36 of the font size roughly centres the glyphs vertically on
    // the key.
    DrawTextCentred(c, label, x + w / 2, y + h / 2 + st.size * 0.36, st);
}

// Pastes fish `kind` scaled from its pattern size; with `left` set, the frame is mirrored
// horizontally.
void PasteFish(Canvas& c, int kind, int frame, double x, double y, double scale, bool left = false) {
    int w, h;
    FishPatternSize(kind, w, h);
    auto f = DrawFishFrame(kind, frame, static_cast<int>(w * scale), static_cast<int>(h * scale));
    if (!left) {
        c.Paste(*f, x, y);
        return;
    }
    cairo_save(c.cr());
    // Translating to the right edge before negating x keeps the mirrored image in the same box, x
    // to x + width, as the plain paste.
    cairo_translate(c.cr(), x + f->w(), y);
    cairo_scale(c.cr(), -1, 1);
    cairo_set_source_surface(c.cr(), f->surface(), 0, 0);
    cairo_paint(c.cr());
    cairo_restore(c.cr());
}

void Controls(Canvas& c) {
    Page(c, 1, "Управление");
    Lines(c,
          {"Стрелки — плыть. Рыбка разгоняется плавно", "и так же плавно тормозит.",
           "Геймпад: стик или крестовина — плыть,", "A — выбрать, B — назад, Start — пауза.",
           "Мышь: подтолкните рыбку в нужную сторону.", "P — пауза, Esc — выйти из игры.",
           "Alt+Enter — полный экран или окно.", "В меню: стрелки и Enter, мышь или геймпад."},
          24, 76, 470);
    // The arrow keys form an inverted T: up sits at (590, 70), and left, down and right sit on the
    // row 52 pixels below, 52 pixels apart.
    const double kx = 590, ky = 70, k = 46;
    Key(c, kx, ky, k, k, "↑");
    Key(c, kx - k - 6, ky + k + 6, k, k, "←");
    Key(c, kx, ky + k + 6, k, k, "↓");
    Key(c, kx + k + 6, ky + k + 6, k, k, "→");
    Key(c, 520, 200, 46, 40, "P");
    Key(c, 574, 200, 56, 40, "Esc");
    Key(c, 638, 200, 100, 40, "Alt+Enter");
}

void Eating(Canvas& c) {
    Page(c, 2, "Ешь и расти");
    Lines(c,
          {"Глотайте рыбок меньше себя: подплывите", "к ним ртом — пасть раскроется сама.",
           "Рыба крупнее вас опасна, если вы окажетесь", "у неё перед носом.",
           "Косточки вверху считают съеденных рыбок:", "каждая шестая — и ваша рыбка растёт.",
           "Зелёный шар с цифрой — сколько раз вы выросли."},
          24, 76, 460);
    PasteFish(c, 1, 4, 520, 70, 0.62);
    PasteFish(c, 3, 1, 660, 92, 0.3, true);
    PasteFish(c, 8, 4, 515, 150, 0.55, true);
    PasteFish(c, 1, 2, 690, 180, 0.3, true);
}

void Levels(Canvas& c) {
    Page(c, 3, "Уровни и жизни");
    Lines(c,
          {"Вырастите до предела — начнётся новый уровень.", "С каждым уровнем ваша рыбка меняет породу,",
           "а в море приплывают хищники покрупнее.", "В начале игры 10 жизней; каждая поимка стоит одной.",
           "Без жизней от рыбки останется только скелет."},
          24, 76, 500);
    // The food chain, smallest to biggest.
    double x = 24;
    // Fish kinds 1 to 8 are scaled from 0.18 to 0.25 and pasted left to right with 6-pixel gaps.
    // Subtracting the scaled height puts every fish's bottom on y = 248.
    for (int k = 1; k <= 8; ++k) {
        const double s = 0.17 + 0.01 * k;
        int w, h;
        FishPatternSize(k, w, h);
        PasteFish(c, k, 0, x, 248 - h * s, s);
        x += w * s + 6;
    }
    // Three 34×22 frames of fish kind 1 stand in a row, 40 pixels apart.
    auto life = DrawFishFrame(1, 0, 34, 22);
    for (int i = 0; i < 3; ++i)
        c.Paste(*life, 560 + i * 40, 70);
}

void Hazards(Canvas& c) {
    Page(c, 4, "Находки");
    const char* text[6][2] = {
        {"Рост", "сразу на шаг крупнее"},    {"Сердце", "жизнь, если их меньше трёх"},
        {"Молния", "замораживает всех рыб"}, {"Монета", "+50 очков"},
        {"Медуза", "парализует вас самих"},  {"Мина", "−50 очков"},
    };
    for (int i = 0; i < 6; ++i) {
        // The hazards are laid out in two columns and three rows: i % 2 picks x 24 or 396, and i /
        // 2 picks y 58, 126 or 194. Each cell holds a 60-pixel hazard frame with its two text
        // lines to the right.
        const double x = 24 + (i % 2) * 372, y = 58 + (i / 2) * 68;
        // The hazard kind is i + 1, so the text rows must stay in kind order 1 to 6.
        c.Paste(*DrawHazardFrame(i + 1, 0, 60), x, y);
        TextStyle a;
        a.font = Font::Display;
        a.size = 16;
        a.fill = kAccent;
        DrawText(c, text[i][0], x + 72, y + 26, a);
        TextStyle b;
        b.font = Font::DisplayRegular;
        b.size = 14;
        b.fill = kInk;
        DrawText(c, text[i][1], x + 72, y + 48, b);
    }
}

void Scoring(Canvas& c) {
    Page(c, 5, "Очки и рекорды");
    Lines(c,
          {"За рыбку — 20, 15, 10 или 5 очков: чем крупнее", "добыча, тем больше.",
           "Монета добавит 50 очков, мина отнимет 50.", "Десять лучших результатов хранит таблица рекордов.",
           "Результат можно отправить на страницу мировых",
           "рекордов. «Подпись» из настроек уйдёт вместе с ним."},
          24, 76, 520);
    // Kinds 4 and 6 draw the coin and the mine at 72 pixels.
    c.Paste(*DrawHazardFrame(4, 0, 72), 600, 72);
    c.Paste(*DrawHazardFrame(6, 0, 72), 660, 150);
}

void Multiplayer(Canvas& c) {
    Page(c, 6, "Сетевая игра");
    Lines(c,
          {"До шести игроков — в локальной сети или через интернет.",
           "Создайте игру или выберите её в списке слева;",
           "адрес сервера можно ввести вручную («IP адрес…»).", "Все жмут «Готов», создатель игры — «Старт».",
           "Ешьте других игроков — это фраги. Раунд выигрывает", "тот, кто первым вырастет до конца.",
           "Звёздочки у имени — сколько раз игрок вырос."},
          24, 76, 560);
    PasteFish(c, 2, 4, 610, 120, 0.42);
    PasteFish(c, 4, 1, 680, 60, 0.3, true);
}

} // namespace

// Renders the six pages in array order and adds them to the menu package as Hlp1 to Hlp6, each
// flattened onto a dark background. The array order must match the number each page passes to
// Page.
void AddHelpPages(Catalogue& cat) {
    void (*pages[])(Canvas&) = {Controls, Eating, Levels, Hazards, Scoring, Multiplayer};
    for (int i = 0; i < 6; ++i) {
        Canvas c(kW, kH);
        pages[i](c);
        cat.Add(Package::Menu, "Hlp" + std::to_string(i + 1), Flatten(c, Hex(0x0B2B40)));
    }
}

} // namespace vv::art
