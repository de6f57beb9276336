// The menu art: the title screen with its item labels, the screen panels with
// their unhighlighted buttons, every highlight (cut from the very pixels it
// covers, so it sits seamlessly on its screen), the question dialog, the round
// results table. The positions are those the menus place their sprites at.
#include "art.h"

#include <cmath>
#include <vector>

namespace vv::art {
namespace {

struct Button {
    const char* name;
    int x, y, w, h;
    const char* label;
};

// Main menu: all items share one size.
const Button kMainItems[] = {
    {"BMP", 190, 129, kMenuItemW, kMenuItemH, "Сетевая игра"},
    {"Start", 189, 186, kMenuItemW, kMenuItemH, "Новая игра"},
    {"Opt", 189, 242, kMenuItemW, kMenuItemH, "Настройки"},
    {"HScores", 189, 300, kMenuItemW, kMenuItemH, "Рекорды"},
    {"Help", 189, 356, kMenuItemW, kMenuItemH, "Помощь"},
    {"Visit", 189, 414, kMenuItemW, kMenuItemH, "Другие игры"},
    {"Exit", 189, 471, kMenuItemW, kMenuItemH, "Выход"},
};

const Rgb kInk = Hex(0x0E2F3D);       // dark text on light zones
const Rgb kPale = Hex(0xD6F4F8);      // light text on the dark glass
const Rgb kLightZone = Hex(0xF3EEDA); // black and red text stand on this
const Rgb kMidZone = Hex(0x4F7D8C);   // white and black text both read on this
const Rgb kDarkZone = Hex(0x0A2238);  // white and red text stand on this

TextStyle LabelStyle(double size, bool lit) {
    TextStyle st;
    st.font = Font::Display;
    st.size = size;
    if (lit) {
        st.fill = Hex(0xFFFFFF);
        st.fillBottom = Hex(0xFFF3B0);
        st.outline = Hex(0x0B3A4E);
        st.outlineWidth = 2.2;
        st.shadow = 0.7;
    } else {
        st.fill = kPale;
        st.outline = Hex(0x06202E);
        st.outlineWidth = 1.2;
    }
    return st;
}

// A button plate with its label; `lit` is the highlighted form.
void DrawButton(Canvas& c, double x, double y, double w, double h, const std::string& label, bool lit,
                double top = 4, double bottom = 4) {
    cairo_t* cr = c.cr();
    // Drawn as a plate inset into its picture; the main items sit low in theirs so the
    // top one stays hidden under the sub-screen panels, which begin at y 135.
    y += top - 4;
    h -= top + bottom - 8;
    const double inset = 4, r = (h - 2 * inset) / 2.2;
    if (lit) {
        // The glow fades out before the picture's edge, so the highlight meets its screen seamlessly.
        Canvas glow(c.w(), c.h());
        RoundedRect(glow.cr(), x + inset, y + inset, w - 2 * inset, h - 2 * inset, r);
        SetColor(glow.cr(), Hex(0x8FF6FF), 0.9);
        cairo_fill(glow.cr());
        glow.Blur(1);
        cairo_save(cr);
        cairo_rectangle(cr, x + 1, y + 1, w - 2, h - 2);
        cairo_clip(cr);
        c.Paste(glow, 0, 0);
        cairo_restore(cr);
        RoundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, r);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y + inset, 0, y + h - inset);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.93, 0.97);
        cairo_pattern_add_color_stop_rgb(p, 0.5, 0.13, 0.62, 0.76);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.05, 0.38, 0.55);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        SetColor(cr, Hex(0xFFFFFF));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Glassy top sheen.
        RoundedRect(cr, x + inset + 4, y + inset + 2, w - 2 * inset - 8, (h - 2 * inset) * 0.42, r * 0.8);
        SetColor(cr, Hex(0xFFFFFF), 0.28);
        cairo_fill(cr);
    } else {
        RoundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, r);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y + inset, 0, y + h - inset);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.32, 0.45, 0.75);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.02, 0.12, 0.22, 0.8);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        SetColor(cr, Hex(0x9ADCEB), 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    const double size = std::min(h * 0.46, 24.0);
    TextStyle st = LabelStyle(size, lit);
    const double tw = TextWidth(cr, label, st.font, size);
    const double fit = std::min(1.0, (w - 2 * inset - 16) / tw);
    st.size = size * fit;
    DrawTextCentred(c, label, x + w / 2, y + h / 2 + st.size * 0.36, st);
}

void Zone(cairo_t* cr, double x, double y, double w, double h, Rgb fill, double radius = 8) {
    // A recessed area: a darker rim above, a light one below.
    RoundedRect(cr, x, y, w, h, radius);
    const Rgb top = Shade(fill, 0.96), bottom = Shade(fill, 1.04);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x021018), 0.55);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    RoundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, radius);
    SetColor(cr, Hex(0xFFFFFF), 0.18);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The common body of a screen panel: dark sea glass with a bright rim.
void PanelBody(Canvas& c, const std::string& title) {
    cairo_t* cr = c.cr();
    const double w = c.w(), h = c.h();
    Canvas shadow(c.w(), c.h());
    RoundedRect(shadow.cr(), 6, 8, w - 12, h - 12, 22);
    SetColor(shadow.cr(), {0, 0.02, 0.06}, 0.7);
    cairo_fill(shadow.cr());
    shadow.Blur(4);
    c.Paste(shadow, 0, 0);
    RoundedRect(cr, 3, 3, w - 6, h - 6, 20);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.09, 0.33, 0.47);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.03, 0.13, 0.25);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0xA8E6F0), 0.9);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    RoundedRect(cr, 9, 9, w - 18, h - 18, 15);
    SetColor(cr, Hex(0xA8E6F0), 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Faint caustic ripples on the glass.
    Rng rng(static_cast<uint32_t>(title.size() * 31 + 7));
    for (int i = 0; i < 18; ++i) {
        const double x = rng.Uniform(30, w - 30), y = rng.Uniform(30, h - 30), rr = rng.Uniform(20, 70);
        cairo_arc(cr, x, y, rr, rng.Uniform(0, 3), rng.Uniform(3.5, 6));
        SetColor(cr, Hex(0xBFF4FF), 0.05);
        cairo_set_line_width(cr, rng.Uniform(2, 6));
        cairo_stroke(cr);
    }
    TextStyle st;
    st.font = Font::Display;
    st.size = 30;
    st.fill = Hex(0xFFFFFF);
    st.fillBottom = Hex(0xA8F0FF);
    st.outline = Hex(0x062436);
    st.outlineWidth = 2.5;
    st.shadow = 0.8;
    DrawTextCentred(c, title, w / 2, 42, st);
}

TextStyle Small(Rgb col, double size = 15, Font f = Font::Display) {
    TextStyle st;
    st.font = f;
    st.size = size;
    st.fill = col;
    return st;
}

struct Screen {
    const char* panel;
    int y, h;
    std::string title;
    std::vector<Button> buttons;
};

// Turns a screen-space x/y into the panel's local coordinates.
struct Local {
    int px, py;
    double x(double sx) const { return sx - px; }
    double y(double sy) const { return sy - py; }
};

void OptionsArt(Canvas& c, Local L) {
    cairo_t* cr = c.cr();
    const char* labels[] = {"Экран", "Музыка", "Звук", "Подпись"};
    const double rows[] = {210, 275, 335, 385};
    for (int i = 0; i < 4; ++i)
        DrawText(c, labels[i], L.x(40), L.y(rows[i] + 26), LabelStyle(22, false));
    // Mid-tone wells for the values: the chosen one is white, the other black.
    Zone(cr, L.x(160), L.y(199), 470, 56, kMidZone);
    Zone(cr, L.x(160), L.y(263), 190, 56, kMidZone);
    Zone(cr, L.x(160), L.y(323), 190, 56, kMidZone);
    Zone(cr, L.x(252), L.y(374), 212, 58, kMidZone);
    DrawText(c, "текст к онлайн-рекордам", L.x(476), L.y(410),
             Small(Hex(0x9FD8E6), 13, Font::DisplayRegular));
}

void HiScoresArt(Canvas& c, Local L) {
    cairo_t* cr = c.cr();
    Zone(cr, L.x(32), L.y(206), 538, 252, kLightZone);
    // Alternate row bands keep the eye on its line.
    for (int n = 2; n <= 10; n += 2)
        FillRect(cr, L.x(36), L.y(213 + 24 * (n - 1)), 530, 24, Hex(0xDDD4B4), 0.5);
    DrawText(c, "Место   Имя", L.x(46), L.y(200), Small(kPale, 14));
    DrawText(c, "Очки", L.x(440), L.y(200), Small(kPale, 14));
    // A trophy on the right.
    const double tx = L.x(676), ty = L.y(300);
    cairo_move_to(cr, tx - 48, ty - 60);
    cairo_line_to(cr, tx + 48, ty - 60);
    cairo_curve_to(cr, tx + 48, ty + 10, tx + 20, ty + 30, tx + 8, ty + 34);
    cairo_line_to(cr, tx + 8, ty + 62);
    cairo_line_to(cr, tx + 34, ty + 72);
    cairo_line_to(cr, tx + 34, ty + 84);
    cairo_line_to(cr, tx - 34, ty + 84);
    cairo_line_to(cr, tx - 34, ty + 72);
    cairo_line_to(cr, tx - 8, ty + 62);
    cairo_line_to(cr, tx - 8, ty + 34);
    cairo_curve_to(cr, tx - 20, ty + 30, tx - 48, ty + 10, tx - 48, ty - 60);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(tx - 50, 0, tx + 50, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.72, 0.48, 0.05);
    cairo_pattern_add_color_stop_rgb(p, 0.35, 1, 0.93, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.38, 0.02);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Hex(0x4A2E00));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, tx + side * 52, ty - 30, 20, side < 0 ? M_PI * 0.5 : -M_PI * 0.5,
                  side < 0 ? M_PI * 1.5 : M_PI * 0.5);
        SetColor(cr, Hex(0xD9A520));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    auto fish = DrawFishFrame(1, 0, 64, 41);
    c.Paste(*fish, tx - 32, ty - 46);
}

void HelpArt(Canvas& c, Local L) {
    // The page itself is a separate picture; the panel only frames it.
    Zone(c.cr(), L.x(22), L.y(184), 756, 276, Hex(0x0B2B40), 6);
}

void LobbyArt(Canvas& c, Local L, bool room) {
    cairo_t* cr = c.cr();
    if (!room) {
        DrawText(c, "Игры", L.x(34), L.y(208), Small(kPale, 15));
        Zone(cr, L.x(22), L.y(216), 398, 244, kDarkZone);
        for (int i = 0; i < 10; i += 2)
            FillRect(cr, L.x(26), L.y(222 + 24 * i), 390, 24, Hex(0x17405A), 0.5);
        DrawText(c, "Название игры", L.x(474), L.y(323), Small(kPale, 15));
        Zone(cr, L.x(468), L.y(327), 280, 40, kMidZone);
        DrawText(c, "Имя игрока", L.x(474), L.y(401), Small(kPale, 15));
        Zone(cr, L.x(468), L.y(405), 280, 40, kMidZone);
    } else {
        DrawText(c, "Игрок", L.x(40), L.y(206), Small(kPale, 15));
        DrawText(c, "Статус", L.x(275), L.y(206), Small(kPale, 15));
        Zone(cr, L.x(22), L.y(214), 398, 160, kDarkZone);
        for (int i = 0; i < 6; i += 2)
            FillRect(cr, L.x(26), L.y(220 + 25 * i), 390, 25, Hex(0x17405A), 0.5);
        Zone(cr, L.x(290), L.y(462), 70, 44, kMidZone);
        DrawText(c, "Когда все готовы, создатель", L.x(450), L.y(332),
                 Small(kPale, 14, Font::DisplayRegular));
        DrawText(c, "игры нажимает «Старт».", L.x(450), L.y(352), Small(kPale, 14, Font::DisplayRegular));
    }
    // The hint line: black text stands on a light strip along the bottom.
    Zone(cr, L.x(22), L.y(552), 756, 42, kLightZone, 6);
}

Screen MakeScreen(int which) {
    switch (which) {
    case 0:
        return {"FonOpt", 135, 460, "Настройки", {{"OptBack", 24, 466, 170, 46, "Назад"}}};
    case 1:
        return {"FonHScr",
                135,
                460,
                "Рекорды",
                {{"Clear", 21, 461, 200, 46, "Очистить"},
                 {"World", 243, 459, 270, 46, "Мировые рекорды"},
                 {"HScrBack", 24, 518, 170, 46, "Назад"}}};
    case 2:
        return {"FonHelp",
                135,
                460,
                "Помощь",
                {{"Previos", 27, 462, 200, 46, "‹ Назад"},
                 {"Next", 346, 465, 200, 46, "Дальше ›"},
                 {"HelpBack", 24, 526, 170, 46, "В меню"}}};
    case 3:
        return {"FonMP",
                134,
                462,
                "Сетевая игра",
                {{"BJoin", 450, 192, 296, 46, "Присоединиться"},
                 {"BCreate", 450, 245, 296, 46, "Создать игру"},
                 {"BUpdate", 19, 461, 220, 46, "Обновить"},
                 {"BDirect", 318, 459, 240, 46, "IP адрес…"},
                 {"MPBack", 24, 518, 170, 34, "Назад"}}};
    default:
        return {"FonMP2",
                135,
                460,
                "Комната игры",
                {{"BStart", 445, 194, 296, 46, "Старт"},
                 {"BReady", 445, 254, 296, 46, "Готов"},
                 {"BRndCnt", 19, 470, 262, 46, "Раундов:"},
                 {"MPBack", 24, 518, 170, 34, "Назад"}}};
    }
}

void Title(Canvas& c) {
    // A whirlpool behind the title.
    Canvas swirl(800, 200);
    cairo_set_line_cap(swirl.cr(), CAIRO_LINE_CAP_ROUND);
    for (int arm = 0; arm < 5; ++arm) {
        for (double t = 0; t < 1; t += 0.01) {
            const double a = arm * 1.2566 + t * 7;
            const double r = 330 * (1 - t * 0.92);
            const double x = 400 + std::cos(a) * r, y = 68 + std::sin(a) * r * 0.22;
            if (t == 0)
                cairo_move_to(swirl.cr(), x, y);
            else
                cairo_line_to(swirl.cr(), x, y);
        }
        SetColor(swirl.cr(), Hex(0xCFF6FF), 0.22);
        cairo_set_line_width(swirl.cr(), 5);
        cairo_stroke(swirl.cr());
    }
    swirl.Blur(2);
    c.Paste(swirl, 0, 0);
    TextStyle st;
    st.font = Font::Display;
    st.size = 64;
    st.fill = Hex(0xFFFFFF);
    st.fillBottom = Hex(0x7FE6FF);
    st.outline = Hex(0x052338);
    st.outlineWidth = 3.5;
    st.shadow = 0.9;
    DrawTextCentred(c, "Водоворот", 400, 84, st);
    TextStyle sub = st;
    sub.size = 22;
    sub.fill = Hex(0xFFE89A);
    sub.fillBottom = Hex(0xFFB84A);
    sub.outlineWidth = 2;
    DrawTextCentred(c, "Мультиплэйер", 400, 116, sub);
}

} // namespace

void AddMenus(Catalogue& cat) {
    // Title screen: the sea, the title, and every item label in its resting form.
    auto menu = DrawSeaBackground(0);
    Title(*menu);
    for (const Button& b : kMainItems)
        DrawButton(*menu, b.x, b.y, b.w, b.h, b.label, false);
    // Little fish resting near the items give the screen life.
    {
        auto a = DrawFishFrame(2, 0, 98, 62);
        menu->Paste(*a, 640, 230);
        auto b = DrawFishFrame(3, 1, 106, 66);
        cairo_save(menu->cr());
        cairo_translate(menu->cr(), 150, 0);
        cairo_scale(menu->cr(), -1, 1);
        cairo_set_source_surface(menu->cr(), b->surface(), 0, 390);
        cairo_paint(menu->cr());
        cairo_restore(menu->cr());
    }
    cat.Add(Package::Menu, "FonMenu", Flatten(*menu, {0, 0, 0}), 0, 0, false);
    for (const Button& b : kMainItems) {
        auto hl = menu->Crop(b.x, b.y, b.w, b.h);
        DrawButton(*hl, 0, 0, b.w, b.h, b.label, true, 9, 3);
        cat.Add(Package::Menu, b.name, Flatten(*hl, {0, 0, 0}));
    }

    // The sub-screens: a panel over the title screen, with buttons at rest, and
    // each highlight cut from the finished screen.
    for (int which = 0; which < 5; ++which) {
        const Screen s = MakeScreen(which);
        const Local L{19, s.y};
        auto panel = menu->Crop(19, s.y, 762, s.h);
        Canvas body(762, s.h);
        PanelBody(body, s.title);
        switch (which) {
        case 0:
            OptionsArt(body, L);
            break;
        case 1:
            HiScoresArt(body, L);
            break;
        case 2:
            HelpArt(body, L);
            break;
        default:
            LobbyArt(body, L, which == 4);
        }
        for (const Button& b : s.buttons)
            DrawButton(body, L.x(b.x), L.y(b.y), b.w, b.h, b.label, false);
        panel->Paste(body, 0, 0);
        cat.Add(Package::Menu, s.panel, Flatten(*panel, {0, 0, 0}));
        Canvas screen(800, 600);
        screen.Paste(*menu, 0, 0);
        screen.Paste(*panel, 19, s.y);
        for (const Button& b : s.buttons) {
            if (which == 4 && std::string(b.name) == "MPBack") continue; // shared with the lobby
            auto hl = screen.Crop(b.x, b.y, b.w, b.h);
            DrawButton(*hl, 0, 0, b.w, b.h, b.label, true);
            cat.Add(Package::Menu, b.name, Flatten(*hl, {0, 0, 0}));
        }
    }
    AddDialogs(cat);
}

} // namespace vv::art
