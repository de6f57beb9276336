// Mock screens: the pictures put where the game puts them, with the game's texts
// at their places, fonts and colours, to judge the art as a player sees it.
#include <cmath>
#include <cstdio>
#include <string>

#include "sheet.h"

namespace vv::sheet {
namespace {

// A colour as 0–255 channels; Text divides each by 255 for Cairo.
struct Rgb8 {
    int r, g, b;
};
const Rgb8 kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0}, kHighlight{0, 120, 215};

// One 800×600 picture of a game screen, drawn in call order so later calls cover earlier ones.
// Each Screen owns its Cairo surface and context and frees both in its destructor, so it is used
// as a scoped local.
class Screen {
  public:
    Screen(TPictureCollection& menu, TPictureCollection& game) : menu_(menu), game_(game) {
        // RGB24 has no alpha channel, so the saved PNG is opaque. The paint below makes every spot
        // no picture covers black.
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_paint(cr_);
    }
    ~Screen() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // Draws pattern `pattern` of a picture scaled down by `divisor`, with `alpha`.
    void Put(bool fromMenu, const char* name, double x, double y, int pattern = 0, int divisor = 1,
             double alpha = 1) {
        // Find takes a picture name; the flag only chooses which collection is searched.
        TPictureCollectionItem& item = (fromMenu ? menu_ : game_).Find(name);
        cairo_surface_t* s = ToSurface(item, false);
        const int pw = item.Width(), ph = item.Height();
        // Patterns are laid out in rows as wide as the picture. If the picture is 300 wide and pw
        // is 100, cols is 3. The max calls keep a zero width from dividing by zero.
        const int cols = std::max(1, item.Picture().width / std::max(1, pw));
        // Pattern 4 with 3 columns gives column 1 and row 1, so the cell starts at (pw, ph) in the
        // picture.
        const int sx = (pattern % cols) * pw, sy = (pattern / cols) * ph;
        cairo_save(cr_);
        // The clip is set before the scale, so it is in screen units: the cell shrunk by integer
        // division (100/3 gives 33).
        cairo_rectangle(cr_, x, y, pw / divisor, ph / divisor);
        cairo_clip(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, 1.0 / divisor, 1.0 / divisor);
        // The source is placed after translate and scale, so the offset is in picture pixels and
        // the chosen cell lands at (x, y).
        cairo_set_source_surface(cr_, s, -sx, -sy);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr_, alpha);
        // The restore drops the clip and transform so later calls start clean. The surface is
        // released only after this.
        cairo_restore(cr_);
        cairo_surface_destroy(s);
    }
    void Stretch(bool fromMenu, const char* name, double x0, double y0, double x1, double y1, double alpha) {
        TPictureCollectionItem& item = (fromMenu ? menu_ : game_).Find(name);
        cairo_surface_t* s = ToSurface(item, false);
        cairo_save(cr_);
        cairo_translate(cr_, x0, y0);
        // Maps the item's Width×Height onto the rectangle. A 350-wide item stretched from 50 to
        // 750 is scaled by 2. There is no clip, so anything past that size in the surface is drawn
        // too.
        cairo_scale(cr_, (x1 - x0) / item.Width(), (y1 - y0) / item.Height());
        cairo_set_source_surface(cr_, s, 0, 0);
        cairo_paint_with_alpha(cr_, alpha);
        cairo_restore(cr_);
        cairo_surface_destroy(s);
    }
    // Text with its cell's top-left at (x, y): "DS Goose" is our display font, "Arial" Liberation Sans;
    // sizes in points at 96 dpi.
    double Text(const std::string& utf8, double x, double y, bool display, int points, bool bold, Rgb8 c) {
        // `display` chooses the Comfortaa face; otherwise Liberation Sans is used.
        cairo_select_font_face(cr_, display ? "Comfortaa" : "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        // Turns points into pixels at 96 dpi: 20 points gives about 26.7 px.
        cairo_set_font_size(cr_, points * 96.0 / 72.0);
        cairo_font_extents_t fe;
        cairo_font_extents(cr_, &fe);
        cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        // Cairo draws text from its baseline; adding the ascent makes (x, y) the top of the line.
        cairo_move_to(cr_, x, y + fe.ascent);
        cairo_show_text(cr_, utf8.c_str());
        cairo_text_extents_t te;
        cairo_text_extents(cr_, utf8.c_str(), &te);
        // The pen advance, for placing text after this string; the calls in this file don't use
        // it.
        return te.x_advance;
    }
    void Frame(double x0, double y0, double x1, double y1) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        // The 3-pixel line is centred on the rectangle's edge, so it reaches 1.5 pixels past each
        // side.
        cairo_set_line_width(cr_, 3);
        cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
        cairo_stroke(cr_);
    }
    bool Save(const std::string& path) {
        return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }

  private:
    TPictureCollection& menu_;
    TPictureCollection& game_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// The background comes from the menu collection; weeds, bubbles and the single bubble come from
// the game collection. The weeds use patterns 2 and 5.
void Sea(Screen& s, const char* background) {
    s.Put(true, background, 0, 0);
    s.Put(false, "Vodorosl1", -8, 437, 2);
    s.Put(false, "Vodorosl2", 413, 482, 5);
    s.Put(false, "Puziri", 300, 330);
    s.Put(false, "Puzir", 640, 210);
}

void Hud(Screen& s, int lives, int eaten) {
    // Life icons start at x = 170 for i = 1 and step by 50.
    for (int i = 1; i <= lives; ++i)
        s.Put(false, "Lifes", 120 + 50 * i, 20);
    // Eaten-fish marks start at x = 339 and step by 21, so 3 marks end at 381.
    for (int i = 1; i <= eaten; ++i)
        s.Put(false, "Sklt1", 318 + 21 * i, 7);
    s.Put(false, "Sklt2", 369, 28);
}

} // namespace

// Each scene is built in its own block, so its Screen frees its surface before the next one
// starts. `ok &= ...` keeps going after a failed save and returns false if any file failed to
// write.
bool WriteMockScreens(TPictureCollection& menu, TPictureCollection& game, const std::string& outDir) {
    bool ok = true;
    char buf[64];
    { // A level in play.
        Screen s(menu, game);
        Sea(s, "FonGame1");
        s.Put(false, "Fish7L", 470, 110, 1, 1);
        s.Put(false, "Fish2R", 90, 160, 2, 2);
        s.Put(false, "Fish5L", 560, 330, 0, 3);
        s.Put(false, "Fish8R", 60, 380, 3, 2);
        s.Put(false, "Fish1L", 680, 480, 1, 4);
        s.Put(false, "Obj4", 250, 250, 1);
        s.Put(false, "Obj5", 700, 130, 2);
        s.Put(false, "Fish3R", 340, 300, 4, 2); // the player, mouth open
        Hud(s, 6, 3);
        s.Put(false, "MParalich", 550, 3);
        // "%8d" right-aligns the score in eight places: 1235 becomes four spaces and then the
        // digits.
        std::snprintf(buf, sizeof buf, "%8d", 1235);
        s.Text(buf, 650, 18, true, 20, false, kHighlight);
        std::snprintf(buf, sizeof buf, "%3d", 3);
        s.Text(buf, 50, 18, true, 20, false, kHighlight);
        s.Text("1", 338, 29, false, 16, false, kHighlight);
        ok &= s.Save(outDir + "/game.png");
    }
    { // Main menu, item 1 selected.
        Screen s(menu, game);
        s.Put(true, "FonMenu", 0, 0);
        s.Put(true, "Start", 189, 186);
        ok &= s.Save(outDir + "/menu.png");
    }
    { // Options: windowed, music on, sound off; the display row framed.
        Screen s(menu, game);
        s.Put(true, "FonMenu", 0, 0);
        s.Put(true, "FonOpt", 19, 135);
        // The "/" between the two choices of each option row. The three rows are at y 210, 275 and
        // 335.
        for (auto [x, y] : {std::pair{300, 210}, {230, 275}, {230, 335}})
            s.Text("/", x, y, true, 22, true, kBlack);
        s.Text("Полный экран", 320, 210, true, 22, true, kBlack);
        s.Text("Выкл", 250, 275, true, 22, true, kBlack);
        s.Text("Вкл", 176, 335, true, 22, true, kBlack);
        // The white words are the chosen settings; the black ones at the same rows are the other
        // choices.
        s.Text("Оконный", 176, 210, true, 22, true, kWhite);
        s.Text("Вкл", 176, 275, true, 22, true, kWhite);
        s.Text("Выкл", 250, 335, true, 22, true, kWhite);
        // The frame surrounds the first row (y 210), which is the one selected.
        s.Frame(171, 207, 535, 248);
        s.Text("Кит", 268, 385, true, 22, true, kWhite);
        ok &= s.Save(outDir + "/options.png");
    }
    { // High scores with the back item selected.
        Screen s(menu, game);
        s.Put(true, "FonMenu", 0, 0);
        s.Put(true, "FonHScr", 19, 135);
        s.Put(true, "HScrBack", 24, 518);
        const char* names[] = {"Акула",  "Немо", "Дори", "Марлин", "Гилл",
                               "Жемчуг", "Брюс", "Краб", "Сом",    "Ёрш"};
        for (int n = 1; n <= 10; ++n) {
            // Rows step by 24 from 215. Row 10 is given 431 directly, which is what 215 + 24*9
            // also gives.
            const int y = n == 10 ? 431 : 215 + 24 * (n - 1);
            // The trailing spaces push the name to the right. Row 10 starts 5 pixels further left
            // to make room for its second digit.
            std::snprintf(buf, sizeof buf, n == 10 ? "10       " : "%d        ", n);
            s.Text(std::string(buf) + names[n - 1], n == 10 ? 45 : 50, y, true, 16, false,
                   n == 1 ? kRed : kBlack);
            // "%.10d" pads with zeros to ten digits: row 1 gets 5000 - 400 = 4600, shown as
            // "0000004600".
            std::snprintf(buf, sizeof buf, "%.10d", 5000 - n * 400);
            s.Text(buf, 390, y, true, 16, false, n == 1 ? kRed : kBlack);
        }
        ok &= s.Save(outDir + "/hiscores.png");
    }
    { // Lobby: three sessions, the second selected, "create" highlighted.
        Screen s(menu, game);
        s.Put(true, "FonMenu", 0, 0);
        s.Put(true, "FonMP", 19, 134);
        s.Put(true, "BCreate", 450, 245);
        const char* rows[] = {"GAME", "Риф", "Лагуна"};
        // Rows at y 222, 246 and 270. The second one (i == 1) is red, showing it is selected.
        for (int i = 0; i < 3; ++i)
            s.Text(std::to_string(i + 1) + ".  " + rows[i], 30, 222 + 24 * i, true, 16, false,
                   i == 1 ? kRed : kWhite);
        // The selected session's name again, in the second column on the same row (222 + 24).
        s.Text("Риф", 330, 222 + 24, true, 16, false, kRed);
        s.Text("GAME", 475, 332, true, 22, false, kWhite);
        s.Text("ANONIM", 475, 410, true, 22, false, kWhite);
        s.Text("Создать игру. Вы становитесь сервером.", 25, 557, false, 12, true, kBlack);
        ok &= s.Save(outDir + "/lobby.png");
    }
    { // The room: two players, rounds being set.
        Screen s(menu, game);
        s.Put(true, "FonMenu", 0, 0);
        s.Put(true, "FonMP2", 19, 135);
        s.Put(true, "BReady", 445, 254);
        const char* players[][2] = {{"Марина", "  Готов"}, {"Пётр", "не Готов"}};
        for (int i = 0; i < 2; ++i) {
            s.Text(players[i][0], 40, 222 + 25 * i, true, 16, false, kWhite);
            s.Text(players[i][1], 275, 222 + 25 * i, true, 16, false, kWhite);
        }
        s.Text("5", 300, 467, true, 22, true, kWhite);
        s.Text("Нажмите ГОТОВ.", 25, 557, false, 12, true, kBlack);
        s.Text("Дождитесь, когда все будут готовы и нажмите СТАРТ.", 25, 575, false, 12, true, kBlack);
        ok &= s.Save(outDir + "/room.png");
    }
    { // Leaving a game: the question over the sea.
        Screen s(menu, game);
        Sea(s, "FonGame2");
        s.Put(false, "Vodorosl3", 603, 368, 1);
        s.Put(false, "Fish4R", 100, 380, 1, 2);
        s.Put(false, "Fish6L", 520, 90, 2, 2);
        Hud(s, 9, 2);
        s.Put(true, "Qtns", 210, 170);
        s.Text("Выйти из игры?", 270, 260, true, 24, true, kBlack);
        s.Text("ДА", 320, 310, true, 24, true, kWhite);
        s.Text("НЕТ", 390, 310, true, 24, true, kBlack);
        ok &= s.Save(outDir + "/question.png");
    }
    { // Round results in multiplayer.
        Screen s(menu, game);
        Sea(s, "FonGame1");
        s.Put(false, "Fish2R", 200, 400, 0, 7);
        s.Put(false, "Fish5L", 500, 300, 1, 8);
        s.Put(true, "Rounds", 10, 0);
        s.Put(true, "Frags", 158, 0);
        s.Text("  2", 50, 18, true, 20, false, kHighlight);
        s.Text("  4", 200, 18, true, 20, false, kHighlight);
        // The results table is stretched over 700×400 at 200/255, about 78% opacity, so the sea
        // shows through.
        s.Stretch(true, "Table", 50, 90, 750, 490, 200 / 255.0);
        s.Text("OK", 380, 400, true, 22, false, kBlack);
        const char* names[] = {"Марина", "Пётр", "Оля"};
        for (int k = 0; k < 3; ++k) {
            const int y = 150 + 30 * k;
            s.Text(std::to_string(k + 1), 70, y, true, 16, false, kWhite);
            s.Text(names[k], 120, y, true, 16, false, kWhite);
            // Rounds won: k/2 is 0, 0, 1, so the rows read 2, 2, 1.
            std::snprintf(buf, sizeof buf, "%3d", 2 - k / 2);
            s.Text(buf, 315, y, true, 16, false, kWhite);
            // Rows read 6, 4, 2 right-aligned in five places; the next column reads 420, 320, 220
            // in eight places.
            std::snprintf(buf, sizeof buf, "%5d", 6 - 2 * k);
            s.Text(buf, 500, y, true, 16, false, kWhite);
            std::snprintf(buf, sizeof buf, "%8d", 420 - 100 * k);
            s.Text(buf, 600, y, true, 16, false, kWhite);
        }
        ok &= s.Save(outDir + "/results.png");
    }
    { // Help, the hazards page.
        Screen s(menu, game);
        s.Put(true, "FonMenu", 0, 0);
        s.Put(true, "FonHelp", 19, 135);
        s.Put(true, "Hlp4", 19, 187);
        s.Put(true, "Next", 346, 465);
        ok &= s.Save(outDir + "/help.png");
    }
    return ok;
}

} // namespace vv::sheet
