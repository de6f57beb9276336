// The texts written over each scene: what, where, in which font and colour,
// and (on the real art and fonts) that they land readable inside their panels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "ui/scenes.h"
#include "support/harness.h"
#include "ui/scene_text.h"

namespace vv {
namespace {

using test::Harness;

// Notes every text with the canvas state it was written in.
class StyledCanvas final : public Canvas {
  public:
    // One record per TextOut call. It holds the font, size, weight and colour left by the most
    // recent SetFont and SetFontColor calls, so tests can check style as well as position.
    struct Text {
        int x, y;
        std::string text; // UTF-8, for readable failures
        std::string font;
        int size;
        bool bold;
        Rgb color;
    };
    // Texts are kept in call order, which the game HUD test compares directly.
    std::vector<Text> texts;
    // Each frame drawn by Rectangle is kept as {x1, y1, x2, y2}.
    std::vector<std::array<int, 4>> rects;

    void SetFont(std::string_view name, int points, bool bold) override {
        // The comma operator assigns all three values. They stay in force for every later TextOut
        // until the next SetFont call.
        font_ = name, size_ = points, bold_ = bold;
    }
    void SetFontColor(Rgb c) override { color_ = c; }
    // Brush, pen and image calls are accepted and ignored, because only texts and rectangles are
    // checked.
    void SetBrushClear(bool) override {}
    void TextOut(int x, int y, std::string_view s) override {
        // The canvas gets CP1251 bytes and stores UTF-8, so expectations can be written as plain
        // UTF-8 literals.
        texts.push_back({x, y, Cp1251ToUtf8(s), font_, size_, bold_, color_});
    }
    // Every byte counts as 8 pixels, so any width the drawing code measures is fixed here; "abc"
    // measures 24.
    int TextWidth(std::string_view s) override { return int(s.size()) * 8; }
    void SetPen(Rgb, int) override {}
    void Rectangle(int x1, int y1, int x2, int y2) override { rects.push_back({x1, y1, x2, y2}); }
    void Draw(int, int, SDL_Surface*) override {}

    // Returns the first text drawn at exactly (x, y), or nullptr if there is none. A second text
    // at the same spot is never found, which ExpectTexts' count check covers.
    const Text* At(int x, int y) const {
        for (const Text& t : texts)
            if (t.x == x && t.y == y) return &t;
        return nullptr;
    }

  private:
    std::string font_;
    int size_ = 0;
    bool bold_ = false;
    Rgb color_;
};

// Each test gets default settings and fresh menu and text-entry states. View wraps them for one
// scene; tests change fields such as frameCounter, hud or timer2Running on the returned view
// afterwards.
struct Fixture {
    Settings settings = DefaultSettings();
    MenuState menu;
    TextEntryState text;
    SceneTextView View(std::string_view scene) {
        SceneTextView v{scene, settings, menu, text, {}, {}, {}, {}, true, {}, HeldScore(0)};
        return v;
    }
};

// A fresh canvas per call means texts and rects hold only this view's output.
StyledCanvas Draw(const SceneTextView& view) {
    StyledCanvas c;
    DrawSceneTexts(c, view);
    return c;
}

struct Expect {
    int x, y;
    const char* text;
    Rgb color;
    int size;
};

// The count is checked first, so an extra or missing text fails even when every expected one is
// found. Each expectation is then looked up by position, so the order of the list does not matter.
// A failed ASSERT leaves this helper, not the whole test.
void ExpectTexts(const StyledCanvas& c, const std::vector<Expect>& expected) {
    ASSERT_EQ(c.texts.size(), expected.size());
    for (const Expect& e : expected) {
        const StyledCanvas::Text* t = c.At(e.x, e.y);
        ASSERT_NE(t, nullptr) << e.text << " at " << e.x << "," << e.y;
        EXPECT_EQ(t->text, e.text);
        EXPECT_EQ(t->color, e.color) << e.text;
        EXPECT_EQ(t->size, e.size) << e.text;
        EXPECT_EQ(t->font, "DS Goose") << e.text;
    }
}

// Each option row draws both values with a "/" between them. The chosen value is white and the
// other black; the two cases use opposite settings so that every value is seen in both colours.
TEST(SceneText, OptionsShowTheChosenValuesInWhite) {
    struct Case {
        uint8_t windowed, music, sound;
        std::vector<Expect> expected;
    } cases[] = {
        {1,
         0,
         1,
         {{300, 210, "/", kBlack, 22},
          {230, 275, "/", kBlack, 22},
          {230, 335, "/", kBlack, 22},
          {320, 210, "Полный экран", kBlack, 22},
          {176, 275, "Вкл", kBlack, 22},
          {250, 335, "Выкл", kBlack, 22},
          {176, 210, "Оконный", kWhite, 22},
          {250, 275, "Выкл", kWhite, 22},
          {176, 335, "Вкл", kWhite, 22},
          {268, 385, "add", kWhite, 22}}},
        {0,
         1,
         0,
         {{300, 210, "/", kBlack, 22},
          {230, 275, "/", kBlack, 22},
          {230, 335, "/", kBlack, 22},
          {176, 210, "Оконный", kBlack, 22},
          {250, 275, "Выкл", kBlack, 22},
          {176, 335, "Вкл", kBlack, 22},
          {320, 210, "Полный экран", kWhite, 22},
          {176, 275, "Вкл", kWhite, 22},
          {250, 335, "Выкл", kWhite, 22},
          {268, 385, "add", kWhite, 22}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.settings.Windowed = c.windowed;
        f.settings.MusicOn = c.music;
        f.settings.SoundOn = c.sound;
        // The added text is set so its line at (268, 385) has a known content.
        f.settings.AddText.Assign("add");
        ExpectTexts(Draw(f.View(scene::Options)), c.expected);
    }
}

// Rows 1 to 4 each get their own frame from the table. Item 5 gets no frame at all.
TEST(SceneText, OptionsFrameFollowsTheSelectedRow) {
    const std::array<int, 4> frames[] = {
        {171, 207, 535, 248}, {171, 272, 320, 313}, {171, 332, 320, 373}, {260, 380, 455, 425}};
    for (int item = 1; item <= 5; ++item) {
        Fixture f;
        f.menu.SelectedItem = item;
        const StyledCanvas c = Draw(f.View(scene::Options));
        if (item == 5) {
            EXPECT_TRUE(c.rects.empty());
        } else {
            ASSERT_EQ(c.rects.size(), 1u);
            // For example, item 2 maps to frames[1], {171, 272, 320, 313}.
            EXPECT_EQ(c.rects[0], frames[item - 1]);
        }
    }
}

// The cases fix how WithCursor works. The cursor "|" shows when frame % 32 falls in the text's own
// half: 0–15 when firstHalf is set, 16–31 otherwise. Frame 32 wraps back to the first half, and
// frame 255 (255 % 32 = 31) lands in the second. A 10-character text gets the cursor with cut 11;
// an 11-character text does not.
TEST(SceneText, TypedFieldsBlinkInTheirHalfOfEvery32Frames) {
    struct Case {
        uint8_t frame;
        bool firstHalf;
        const char* text;
        size_t cut;
        const char* shown;
    } cases[] = {
        {0, true, "abc", 11, "abc|"},
        {15, true, "abc", 11, "abc|"},
        {16, true, "abc", 11, "abc"},
        {31, true, "abc", 11, "abc"},
        {32, true, "abc", 11, "abc|"},
        {16, false, "abc", 11, "abc|"},
        {0, false, "abc", 11, "abc"},
        {255, false, "abc", 11, "abc|"},
        {0, true, "0123456789", 11, "0123456789|"},
        {0, true, "0123456789a", 11, "0123456789a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithCursor(c.text, c.frame, c.firstHalf, c.cut), c.shown) << int(c.frame) << c.text;

    // Through a real view the added text is being edited. Frame 3 shows its cursor and frame 20
    // hides it, so this field blinks in the first half.
    Fixture f;
    f.text.EditAddText = true;
    f.settings.AddText.Assign("fish");
    SceneTextView v = f.View(scene::Options);
    v.frameCounter = 3;
    EXPECT_EQ(Draw(v).At(268, 385)->text, "fish|");
    v.frameCounter = 20;
    EXPECT_EQ(Draw(v).At(268, 385)->text, "fish");
}

// Row 1's 12-letter name loses its last letter while row 2's keeps all twelve. Row 1 is red and
// the others are black, and scores are zero-padded to ten digits. Rows are 24 pixels apart, 215 +
// 24 × 9 = 431, and row 10 starts at x = 45 instead of 50.
TEST(SceneText, HighScoresCutRowOneToElevenAndPadScoresToTenDigits) {
    Fixture f;
    f.settings.HighScores[0].Name.Assign("ABCDEFGHIJKL");
    f.settings.HighScores[1].Name.Assign("ABCDEFGHIJKL");
    f.settings.HighScores[9].Name.Assign(Utf8ToCp1251("Щука"));
    // 4000000000 is above the largest signed 32-bit value, so any signed step on the way would
    // misprint it.
    f.settings.HighScores[9].Score = HeldScore(4000000000u); // unsigned all the way
    // The copy lets the test check that cutting row 1's name does not change the settings.
    const Settings before = f.settings;
    const StyledCanvas c = Draw(f.View(scene::HiScores));
    // Twenty texts: one name line and one score line for each of the ten rows.
    ASSERT_EQ(c.texts.size(), 20u);
    EXPECT_EQ(c.At(50, 215)->text, "1        ABCDEFGHIJK");
    EXPECT_EQ(c.At(50, 215)->color, kRed);
    EXPECT_EQ(c.At(390, 215)->text, "0000001000");
    EXPECT_EQ(c.At(50, 239)->text, "2        ABCDEFGHIJKL");
    EXPECT_EQ(c.At(50, 239)->color, kBlack);
    EXPECT_EQ(c.At(390, 239)->text, "0000000900");
    EXPECT_EQ(c.At(50, 407)->text, "9        Карп");
    EXPECT_EQ(c.At(45, 431)->text, "10       Щука");
    EXPECT_EQ(c.At(390, 431)->text, "4000000000");
    // Row 10 has nothing at x = 50, because its name line moved to x = 45.
    EXPECT_FALSE(c.At(50, 431));
    EXPECT_FALSE(c.At(50, 215)->bold);
    EXPECT_EQ(EncodeSettings(f.settings), EncodeSettings(before)); // drawing leaves the table as it was
}

// Selected item 1 whitens the first answer and 2 the second. Item 3 draws the question alone. Send
// and Clear write their question in 16 points and their answers in 22, while Exit uses 24
// throughout.
TEST(SceneText, QuestionsDrawTheSelectedAnswerWhite) {
    struct Case {
        std::string_view scene;
        int selected;
        std::vector<Expect> expected;
    } cases[] = {
        {scene::Exit,
         1,
         {{270, 260, "Выйти из игры?", kBlack, 24},
          {320, 310, "ДА", kWhite, 24},
          {390, 310, "НЕТ", kBlack, 24}}},
        {scene::ExitGame,
         2,
         {{270, 260, "Выйти из игры?", kBlack, 24},
          {390, 310, "НЕТ", kWhite, 24},
          {320, 310, "ДА", kBlack, 24}}},
        {scene::Exit, 3, {{270, 260, "Выйти из игры?", kBlack, 24}}},
        {scene::Send,
         1,
         {{270, 260, "Отправить результат на", kBlack, 16},
          {270, 280, "  страницу рекордов?", kBlack, 16},
          {320, 310, "Да", kWhite, 22},
          {390, 310, "Нет", kBlack, 22}}},
        {scene::Send,
         2,
         {{270, 260, "Отправить результат на", kBlack, 16},
          {270, 280, "  страницу рекордов?", kBlack, 16},
          {390, 310, "Нет", kWhite, 22},
          {320, 310, "Да", kBlack, 22}}},
        {scene::Clear,
         2,
         {{300, 250, "Отчистить Рекорды?", kRed, 16},
          {390, 310, "Нет", kWhite, 22},
          {320, 310, "Да", kBlack, 22}}},
        {scene::GameOver2, 1, {{305, 280, "GAME OVER", kWhite, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene));
        Fixture f;
        f.menu.SelectedItem = c.selected;
        ExpectTexts(Draw(f.View(c.scene)), c.expected);
    }
}

// The score comes from finalScore and the typed name is white. Its cursor shows at frame 20, so
// this field blinks in the second half.
TEST(SceneText, NameEntryShowsTheFinishedGamesScoreAndTheTypedName) {
    Fixture f;
    f.text.EnteredName.Assign(Utf8ToCp1251("Вася"));
    SceneTextView v = f.View(scene::EnterName);
    v.finalScore = HeldScore(1250);
    v.frameCounter = 20; // the name's cursor shows in the second half
    ExpectTexts(Draw(v), {{290, 315, "Ваш результат:     1250", kBlack, 16},
                          {260, 235, "  Введите Ваше имя  ", kBlack, 16},
                          {260, 255, "Затем нажмите \"Enter\"", kBlack, 16},
                          {290, 280, "Вася|", kWhite, 22}});
}

// The score is right-aligned in eight characters ("     370" is five spaces and three digits) and
// the level in three. The growth count appears only when nonzero. With timer2 running, the level
// intro appears unless the fish is protected, and the pause text appears when paused.
TEST(SceneText, GameShowsScoreLevelGrowthAndTheIntroOrPause) {
    struct Case {
        const char* what;
        bool timer2, pause, fishProtected;
        int grow;
        std::vector<const char*> texts;
    } cases[] = {
        {"running", false, false, false, 0, {"     370", "  2"}},
        {"growing", false, false, false, 3, {"     370", "  2", "3"}},
        {"level intro", true, false, false, 0, {"     370", "  2", "Уровень 2"}},
        {"respawn", true, false, true, 0, {"     370", "  2"}},
        {"pause", true, true, true, 0, {"     370", "  2", "Пауза"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        SceneTextView v = f.View(scene::Game);
        v.hud = {HeldScore(370), 2, c.grow, c.fishProtected};
        v.timer2Running = c.timer2;
        v.pauseFlag = c.pause;
        const StyledCanvas canvas = Draw(v);
        std::vector<std::string> got;
        for (const auto& t : canvas.texts)
            got.push_back(t.text);
        // The comparison includes order, so the HUD texts must come in this sequence.
        EXPECT_EQ(got, std::vector<std::string>(c.texts.begin(), c.texts.end())) << c.what;
        EXPECT_EQ(canvas.At(650, 18)->color, kHighlight);
        EXPECT_EQ(canvas.At(650, 18)->size, 20);
    }
}

// Rows arrive sorted, and the winners' names and the verdict are gold, {255, 215, 0}. Bob wins the
// first case on rounds won (2 against 1) despite Alice's higher score. Equal leaders make a draw,
// and all-zero rows mean no winner and no gold rows.
TEST(SceneText, TheFinalTableNamesTheWinnerInGoldAndSaysWhatTheStarsMean) {
    struct Case {
        const char* what;
        ResultsRows rows; // sorted: name, score, frags, rounds won
        const char* verdict;
        int goldRows;
    } cases[] = {
        {"a winner", {{"Bob", 20, 1, 2}, {"Alice", 90, 3, 1}}, "Победитель: Bob", 1},
        {"a draw", {{"Bob", 20, 1, 1}, {"Carol", 20, 1, 1}, {"Alice", 0, 0, 0}}, "Ничья: Bob, Carol", 2},
        {"nothing happened", {{"Bob", 0, 0, 0}, {"Alice", 0, 0, 0}}, "Победителя нет.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        SceneTextView v = f.View(scene::Game);
        v.singlePlayer = false;
        v.timer2Running = true; // the results are up
        MultiplayerHud mp;
        // The hud points at the case's rows, which live in the array for the whole loop.
        mp.results = &c.rows;
        v.multiplayer = &mp;
        const StyledCanvas canvas = Draw(v);
        const StyledCanvas::Text* verdict = nullptr;
        bool stars = false;
        for (const auto& t : canvas.texts) {
            if (t.text == c.verdict) verdict = &t;
            stars = stars || t.text.find("Звёздочки после имени") == 0;
        }
        ASSERT_NE(verdict, nullptr);
        EXPECT_EQ(verdict->color, (Rgb{255, 215, 0}));
        // The sixth row sits at y = 150 + 30 × 5 = 300, so the verdict must be drawn below it.
        EXPECT_GT(verdict->y, 150 + 30 * 5) << "below the sixth row";
        EXPECT_LT(verdict->y, 392) << "above the OK button";
        EXPECT_TRUE(stars);
        for (int k = 0; k < int(c.rows.size()); ++k) {
            // Names start at x = 120, one row every 30 pixels from y = 150.
            const auto* name = canvas.At(120, 150 + 30 * k);
            ASSERT_NE(name, nullptr) << k;
            EXPECT_EQ(name->color, k < c.goldRows ? (Rgb{255, 215, 0}) : kWhite) << k;
        }
    }
}

// The credit line appears at (10, 0) only when KeySum is exactly 188 and the scene is not the
// game; 187 and 189 show nothing.
TEST(SceneText, CreditLineOnlyAtKeySum188OutsideTheGame) {
    struct Case {
        std::string_view scene;
        uint32_t sum;
        bool shown;
    } cases[] = {
        {scene::Menu, 188, true},  {scene::Options, 188, true}, {scene::Menu, 187, false},
        {scene::Menu, 189, false}, {scene::Game, 188, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.text.KeySum = c.sum;
        const StyledCanvas canvas = Draw(f.View(c.scene));
        const auto* t = canvas.At(10, 0);
        EXPECT_EQ(t != nullptr, c.shown) << c.scene << " " << c.sum;
        if (t) {
            EXPECT_EQ(t->text, Cp1251ToUtf8(CreditLine()));
        }
    }
}

// ---- on the real art and fonts

// Renders the game's frame twice, with and without its texts, and counts
// the pixels of `color` the texts added inside the box.
class PixelProbe {
  public:
    // Only a reference is kept, so the Harness must outlive the probe.
    explicit PixelProbe(Harness& h) : h_(h) {}

    // Each call renders a fresh frame, so successive calls do not depend on one another. The box
    // is half-open, [x1, x2) × [y1, y2). A pixel counts only if the texts changed it and it now
    // has exactly `color`.
    int Added(int x1, int y1, int x2, int y2, Rgb color) {
        h_.frames(1);
        const std::vector<uint32_t> with = Copy();
        // The same sprites again, drawn without the texts.
        SDL_Surface* back = h_.display().Back();
        // Clearing to black before drawing the sprites again keeps anything left from the texted
        // frame out of the comparison frame.
        SDL_FillRect(back, nullptr, SDL_MapRGB(back->format, 0, 0, 0));
        h_->DXSpriteEngine1.Draw();
        // Packs the colour as 0xRRGGBB; {255, 215, 0} becomes 0xFFD700.
        const uint32_t want = (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) {
                // The snapshot is row-major and 800 pixels wide, so (x, y) sits at y × 800 + x.
                const uint32_t now = with[size_t(y) * 800 + size_t(x)];
                // h_.pixel now reads the frame without texts.
                if (now != h_.pixel(x, y) && now == want) ++n;
            }
        return n;
    }

  private:
    // Snapshots the whole 800×600 frame, row by row.
    std::vector<uint32_t> Copy() {
        std::vector<uint32_t> v(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                v[size_t(y) * 800 + size_t(x)] = h_.pixel(x, y);
        return v;
    }
    Harness& h_;
};

// The boxes match the unit-tested spots: "Оконный" at (176, 210), "Полный экран" at (320, 210) and
// the music values on the 275 row. No white and plenty of black in the full-screen box show that
// the unchosen value is drawn black.
TEST(SceneTextPixels, OptionsValuesLandInTheirRowsInTheirColours) {
    Harness::Options o;
    o.settings->Windowed = 1;
    o.settings->MusicOn = 0;
    Harness h(o);
    h->menu.SelectedItem = 2;
    h->BuildOptions();
    PixelProbe p(h);
    // Windowed chosen: "Оконный" white, "Полный экран" black.
    EXPECT_GT(p.Added(176, 210, 296, 245, kWhite), 40);
    EXPECT_EQ(p.Added(320, 210, 540, 245, kWhite), 0);
    EXPECT_GT(p.Added(320, 210, 540, 245, kBlack), 40);
    // Music off: "Выкл" after the slash white, "Вкл" black.
    EXPECT_GT(p.Added(250, 275, 320, 310, kWhite), 20);
    EXPECT_EQ(p.Added(176, 275, 228, 310, kWhite), 0);
}

TEST(SceneTextPixels, HighScoreRowsStayInsideThePanel) {
    Harness h;
    h->menu.SelectedItem = 3;
    h->BuildHighScores();
    PixelProbe p(h);
    // Row boxes start at the unit-tested text spots, (50, 215) for names and (390, 215) for
    // scores.
    EXPECT_GT(p.Added(50, 215, 380, 240, kRed), 15);   // row 1 name
    EXPECT_GT(p.Added(390, 215, 560, 240, kRed), 30);  // row 1 score
    EXPECT_GT(p.Added(45, 431, 380, 456, kBlack), 15); // row 10
    // Nothing spills right of the panel (19 + 762) or below the rows.
    EXPECT_EQ(p.Added(600, 200, 800, 460, kBlack), 0);
    EXPECT_EQ(p.Added(0, 460, 800, 600, kBlack), 0);
}

TEST(SceneTextPixels, ExitQuestionAnswersSitOnTheDialog) {
    Harness h;
    h->AskQuestion(scene::Exit);
    PixelProbe p(h);
    EXPECT_GT(p.Added(316, 306, 360, 342, kWhite), 20); // "ДА" selected
    EXPECT_GT(p.Added(390, 306, 450, 342, kBlack), 20);
    EXPECT_GT(p.Added(270, 260, 500, 290, kBlack), 60);
    // The dialog spans (210, 170) .. (590, 380): the texts stay inside it.
    EXPECT_EQ(p.Added(0, 0, 800, 170, kBlack) + p.Added(0, 380, 800, 600, kBlack), 0);
    EXPECT_EQ(p.Added(590, 170, 800, 380, kBlack), 0);
}

TEST(SceneTextPixels, GameOverlaysSitOverTheStillSea) {
    struct Case {
        const char* what;
        // Each case brings its own setup, run on a fresh Harness before probing.
        std::function<void(Harness&)> setUp;
        int x1, y1, x2, y2;
    } cases[] = {
        {"level intro", [](Harness& h) { h->StartGame(); }, 350, 200, 470, 230},
        {"pause",
         [](Harness& h) {
             h->StartGame();
             h->world.PauseFlag = true;
         },
         320, 200, 460, 260},
        {"game over",
         [](Harness& h) {
             h->StartGame();
             h->world.PauseFlag = true;
             h->Scene = std::string(scene::GameOver2);
         },
         305, 280, 460, 315},
    };
    for (const Case& c : cases) {
        Harness h;
        c.setUp(h);
        PixelProbe p(h);
        // The probe box must hold more than 40 newly drawn white pixels.
        EXPECT_GT(p.Added(c.x1, c.y1, c.x2, c.y2, kWhite), 40) << c.what;
        // Nothing of it lands in the HUD band.
        EXPECT_EQ(p.Added(0, 0, 800, 63, kWhite), 0) << c.what;
    }
}

} // namespace
} // namespace vv
