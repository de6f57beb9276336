#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/cp1251.h"
#include "ui/scenes.h"
#include "store/settings.h"
#include "support/file_size_limit.h"
#include "support/harness.h"
#include "world/player.h"

namespace vv {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::Harness;

// Harness::Options with full screen in the stored settings.
Harness::Options FullScreen() {
    Harness::Options o;
    Settings s = DefaultSettings();
    s.Windowed = 0;
    o.settings = s;
    return o;
}

// Walks the main-menu selection to `item` with Down presses.
void SelectMenuItem(Harness& h, int item) {
    for (int guard = 0; guard < 8 && h->menu.SelectedItem != item; ++guard)
        h.key_up(vk::Down);
    ASSERT_EQ(h->menu.SelectedItem, item);
}

// Slots 1..7 whose highlight is on show.
std::vector<int> VisibleSlots(TForm1& form) {
    std::vector<int> v;
    for (int i = 1; i <= 7; ++i)
        if (TMenuB* b = form.menu.MenuButtons[size_t(i)].get(); b && b->Visible && !b->IsDead())
            v.push_back(i);
    return v;
}

TEST(Highlights, FollowThePointerAndTheKeysOnEveryScreen) {
    Harness h;
    h.mouse_move(300, 440); // item 5
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{5});
    h.mouse_move(300, 150); // item 7, above item 1
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{7});
    h.key_up(vk::Down);
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{1});

    h.key_up(vk::Down);
    h.key_up(vk::Down); // "HScores"
    h.key_up(vk::Return);
    ASSERT_EQ(h->Scene, scene::HiScores);
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{3});
    h.mouse_move(400, 480); // "World"
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{2});
    h.key_up(vk::Up);
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{1});
    h.key_up(vk::Escape);

    h.key_up(vk::Up); // "Opt"
    h.key_up(vk::Return);
    ASSERT_EQ(h->Scene, scene::Options);
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{1}) << "the back item, held in slot 1";
    h.mouse_move(200, 290); // the music row
    EXPECT_TRUE(VisibleSlots(h.form()).empty());
    h.key_up(vk::Down);
    h.key_up(vk::Down);
    h.key_up(vk::Down); // 5: back
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{1});
}

TEST(MenuKeys, MainMenuOpensOnItemSevenAndWrapsInScreenOrder) {
    Harness h;
    ASSERT_EQ(h->Scene, scene::Menu);
    EXPECT_EQ(h->menu.SelectedItem, 7);
    const int downs[] = {1, 2, 3, 4, 5, 6, 7, 1};
    for (int expected : downs) {
        h.key_up(vk::Right); // moves like Down
        EXPECT_EQ(h->menu.SelectedItem, expected);
    }
    h.key_up(vk::Left); // like Up
    EXPECT_EQ(h->menu.SelectedItem, 7);
    h.key_up(vk::Up);
    EXPECT_EQ(h->menu.SelectedItem, 6);
}

TEST(Activation, MainMenuItemsByEnterAndEscapeBack) {
    struct Case {
        int item;
        std::string_view scene;
        int selected; // on the new screen
    } cases[] = {
        {2, scene::Options, 5}, {3, scene::HiScores, 3}, {4, scene::Help, 3},
        {6, scene::Exit, 1},    {7, scene::MP, 2},       {5, scene::Menu, 5}, // no "moregames.url": nothing
    };
    for (const Case& c : cases) {
        Harness h;
        SelectMenuItem(h, c.item);
        h.key_up(vk::Return);
        EXPECT_EQ(h->Scene, c.scene) << c.item;
        EXPECT_EQ(h->menu.SelectedItem, c.selected) << c.item;
        if (c.scene == scene::Options || c.scene == scene::HiScores || c.scene == scene::Help ||
            c.scene == scene::MP) {
            // Back on the menu with the item that opened the screen.
            h.key_up(vk::Escape);
            EXPECT_EQ(h->Scene, scene::Menu);
            EXPECT_EQ(h->menu.SelectedItem, c.item);
        }
    }
}

TEST(Activation, ExitQuestionAnswers) {
    struct Case {
        std::vector<int> keys;
        bool closed;
    } cases[] = {
        {{vk::Return}, true},
        {{'Y'}, true},
        {{vk::Space}, true},
        {{'N'}, false},
        {{vk::Escape}, false},
        {{vk::Down, vk::Return}, false},
        {{vk::Down, vk::Up, 'Y'}, true},
    };
    for (const Case& c : cases) {
        Harness h;
        h.key_up(vk::Escape); // Escape on the menu asks
        ASSERT_EQ(h->Scene, scene::Exit);
        h->Settings.AddText.Assign("saved");
        for (int key : c.keys)
            h.key_up(key);
        EXPECT_EQ(h->Closed(), c.closed);
        if (c.closed) {
            EXPECT_EQ(DecodeSettings(h.config_bytes()).AddText, "saved");
        } else {
            EXPECT_EQ(h->Scene, scene::Menu);
            EXPECT_EQ(h->menu.SelectedItem, 7); // "no" lands on item 7, not 6
        }
    }
}

TEST(Mouse, HoverSelectsAndClickActivates) {
    Harness h;
    h.mouse_move(300, 320); // item 3
    EXPECT_EQ(h->menu.SelectedItem, 3);
    EXPECT_TRUE(h->hover.HoverItem[3]);
    h.mouse_move(700, 590); // outside every box: the selection stays, no hover
    EXPECT_EQ(h->menu.SelectedItem, 3);
    h.click(700, 590);
    EXPECT_EQ(h->Scene, scene::Menu) << "a click needs a hover";
    h.click(300, 320);
    EXPECT_EQ(h->Scene, scene::HiScores);
}

TEST(Mouse, BoxesLieOverTheirPicturesInBothModes) {
    struct Case {
        bool windowed;
        int y;
        int selected;
    } cases[] = {{true, 180, 7}, {false, 180, 7}, {true, 187, 1}, {false, 187, 1}, {false, 186, 7}};
    for (const Case& c : cases) {
        Harness::Options o = FullScreen();
        o.settings->Windowed = c.windowed;
        Harness h(o);
        h.mouse_move(300, c.y);
        EXPECT_EQ(h->menu.SelectedItem, c.selected) << c.windowed << " " << c.y;
    }
}

TEST(Mouse, RightButtonClicksOutsideTheGameOnly) {
    Harness h;
    h.mouse_move(300, 265); // item 2
    WindowEvent up;
    up.kind = WindowEvent::Kind::MouseUp;
    up.button = 1;
    h.send(up);
    EXPECT_EQ(h->Scene, scene::Menu) << "the left button clicks through the click event";
    up.button = 2;
    h.send(up);
    EXPECT_EQ(h->Scene, scene::Options);
}

TEST(Options, BackFlagIsForgottenOnLeaving) {
    Harness h;
    SelectMenuItem(h, 2);
    h.key_up(vk::Return);
    ASSERT_EQ(h->Scene, scene::Options);
    h.mouse_move(60, 480); // over "back"
    EXPECT_TRUE(h->hover.OptionsBack);
    h.click(60, 480);
    ASSERT_EQ(h->Scene, scene::Menu);
    EXPECT_FALSE(h->hover.OptionsBack);
    // A click with the pointer over nothing must not open item 2 again.
    h.click(700, 590);
    EXPECT_EQ(h->Scene, scene::Menu);
}

TEST(Options, ClicksOnTheChoices) {
    Harness::Options o;
    o.fakePlatform = true; // records every display mode switch
    Harness h(o);
    SelectMenuItem(h, 2);
    h.key_up(vk::Return);
    h.click(200, 350); // sound on
    EXPECT_EQ(h->Settings.SoundOn, 1);
    h.click(300, 350); // sound off
    EXPECT_EQ(h->Settings.SoundOn, 0);
    h.click(300, 290); // music off
    EXPECT_EQ(h->Settings.MusicOn, 0);
    EXPECT_EQ(h.music().Playing(), 0u);
    h.click(200, 290); // music on again, the loaded song resumes
    EXPECT_EQ(h->Settings.MusicOn, 1);
    EXPECT_NE(h.music().Playing(), 0u);
    h.click(400, 220); // full screen
    EXPECT_EQ(h->Settings.Windowed, 0);
    EXPECT_TRUE(h.fake().fullScreen);
    EXPECT_EQ(DecodeSettings(h.config_bytes()).Windowed, 0) << "switching the display saves";
    h.click(400, 220); // already full screen: nothing
    EXPECT_EQ(h.fake().modeSwitches.size(), 1u);
    h.click(200, 220); // windowed
    EXPECT_EQ(h->Settings.Windowed, 1);
    EXPECT_FALSE(h.fake().fullScreen);
}

// With music off from the start no song is loaded; switching it on in the
// options loads the menu module, and this switch's failure text has no "!".
TEST(Options, MusicSwitchedOnWithoutAModuleSaysSoWithoutAnExclamationMark) {
    for (bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "keys");
        Harness::Options o;
        o.settings->MusicOn = 0;
        o.omit = {"Sound/1.xm"};
        Harness h(o);
        SelectMenuItem(h, 2);
        h.key_up(vk::Return);
        ASSERT_EQ(h->Scene, scene::Options);
        if (byMouse) {
            h.click(200, 290);
        } else {
            h.key_up(vk::Down);
            h.key_up(vk::Down);
            h.key_up(vk::Return);
        }
        ASSERT_EQ(h.shell().boxes.size(), 1u);
        EXPECT_EQ(h.shell().boxes[0].text, Utf8ToCp1251("Не могу загрузить музыку"));
        EXPECT_EQ(h->Settings.MusicOn, 0);
        EXPECT_EQ(h.music().Playing(), 0u);
    }
}

// The disk fills up during a save the player asked for: the error shows in a
// box, the game goes on, and the old file is still whole.
TEST(Options, AFailedSaveIsShownAndTheOldFileStays) {
    Harness h;
    SelectMenuItem(h, 2);
    h.key_up(vk::Return);
    const auto before = h.config_bytes();
    {
        FileSizeLimit full(100);
        ASSERT_TRUE(full.Active());
        h.click(400, 220); // full screen, which saves
    }
    ASSERT_EQ(h.shell().boxes.size(), 1u);
    EXPECT_EQ(h.shell().boxes[0].text.rfind("I/O error ", 0), 0u) << h.shell().boxes[0].text;
    EXPECT_EQ(h.config_bytes(), before);
    EXPECT_EQ(h->Scene, scene::Options);
}

TEST(Options, AddTextThroughTheMouseAndKeys) {
    Harness h;
    SelectMenuItem(h, 2);
    h.key_up(vk::Return);
    h.click(300, 400); // the add-text frame
    ASSERT_TRUE(h->text.EditAddText);
    const std::string typed = Utf8ToCp1251("Рыба 1!x");
    for (char c : typed)
        h.text(uint8_t(c));
    EXPECT_EQ(h->Settings.AddText, Utf8ToCp1251("Рыба1x"));
    h.key_up(vk::Down); // moves the selection, keeps typing into the field
    EXPECT_TRUE(h->text.EditAddText);
    h.text('y');
    h.text(8);
    h.text(8);
    EXPECT_EQ(h->Settings.AddText, Utf8ToCp1251("Рыба1"));
    h.key_up(vk::Up); // ends it
    EXPECT_FALSE(h->text.EditAddText);
    h.text('z');
    EXPECT_EQ(h->Settings.AddText, Utf8ToCp1251("Рыба1"));

    // Enter on item 4 toggles the field; Escape leaves without saving.
    while (h->menu.SelectedItem != 4)
        h.key_up(vk::Down);
    h.key_up(vk::Return);
    EXPECT_TRUE(h->text.EditAddText);
    for (int i = 0; i < 12; ++i)
        h.text('a');
    EXPECT_EQ(h->Settings.AddText.Length(), 10u);
    h.key_up(vk::Return);
    EXPECT_FALSE(h->text.EditAddText);
}

TEST(Options, EnterOnEachRow) {
    Harness h;
    SelectMenuItem(h, 2);
    h.key_up(vk::Return);
    h.key_up(vk::Down); // 1: display mode
    h.key_up(vk::Return);
    EXPECT_EQ(h->Settings.Windowed, 0);
    h.key_up(vk::Down); // 2: music
    h.key_up(vk::Return);
    EXPECT_EQ(h->Settings.MusicOn, 0);
    h.key_up(vk::Down); // 3: sound
    h.key_up(vk::Return);
    EXPECT_EQ(h->Settings.SoundOn, 0);
    h.key_up(vk::Down);
    h.key_up(vk::Down); // 5: back
    const auto before = h.config_bytes();
    h.key_up(vk::Return);
    EXPECT_EQ(h->Scene, scene::Menu);
    EXPECT_EQ(h.config_bytes(), before) << "Enter on back does not save";
}

TEST(HighScores, ClearQuestionKeepsTheFileUntilTheNextSave) {
    Harness h;
    h->Settings.HighScores[0].Name.Assign("Top");
    h->Settings.HighScores[0].Score = 99999 ^ 1;
    h->SaveSettings();
    SelectMenuItem(h, 3);
    h.key_up(vk::Return);
    h.key_up(vk::Up); // item 1: "Clear"
    h.key_up(vk::Return);
    ASSERT_EQ(h->Scene, scene::Clear);
    h.key_up(vk::Down); // "no"
    h.key_up(vk::Return);
    EXPECT_EQ(h->Scene, scene::HiScores);
    EXPECT_EQ(h->menu.SelectedItem, 1);
    EXPECT_EQ(h->Settings.HighScores[0].Name, "Top");

    h.key_up(vk::Return); // "Clear" again, answered yes by the mouse
    h.click(330, 320);
    EXPECT_EQ(h->Scene, scene::HiScores);
    EXPECT_NE(h->Settings.HighScores[0].Name, "Top");
    EXPECT_EQ(DecodeSettings(h.config_bytes()).HighScores[0].Name, "Top");
}

TEST(HighScores, WorldItemOpensTheTablePage) {
    Harness h;
    SelectMenuItem(h, 3);
    h.key_up(vk::Return);
    h.click(400, 480); // "World", reached by the mouse only
    ASSERT_EQ(h.shell().opens.size(), 1u);
    EXPECT_NE(h.shell().opens[0].find("http"), std::string::npos);
}

TEST(Help, PagesTurnWithinTheirLimits) {
    Harness h;
    h->Settings.HelpPages = 3;
    SelectMenuItem(h, 4);
    h.key_up(vk::Return);
    ASSERT_EQ(h->menu.HelpPage, 1);
    h.click(100, 470); // "Previos" on page 1: nothing
    EXPECT_EQ(h->menu.HelpPage, 1);
    for (int expected : {2, 3, 3}) {
        h.click(400, 470); // "Next"
        EXPECT_EQ(h->menu.HelpPage, expected);
    }
    h.click(100, 470);
    EXPECT_EQ(h->menu.HelpPage, 2);
    h.key_up(vk::Down); // to "back"
    h.key_up(vk::Return);
    EXPECT_EQ(h->Scene, scene::Menu);
    EXPECT_EQ(h->menu.SelectedItem, 4);
}

TEST(KeySum, AddsEveryReleaseAndRestartsWithTheMenu) {
    Harness h;
    h.key_up('Q');
    h.key_up('Z');
    EXPECT_EQ(h->text.KeySum, uint32_t('Q' + 'Z'));
    SelectMenuItem(h, 2);
    h.key_up(vk::Return);
    h.key_up(vk::Escape); // back to the menu
    EXPECT_EQ(h->text.KeySum, 0u);
}

// A key as the window reports it: pressed, the text it typed, released.
void Stroke(Harness& h, int key, std::string_view typed, bool shiftOnRelease = false) {
    h.key_down(key);
    h.type(typed);
    h.key_up(key, shiftOnRelease);
}

TEST(LobbyFields, NamesTakeTheTypedTextWhateverTheKeysWere) {
    Harness h;
    h->Settings.NetPlayerName.Clear();
    h->text.EditPlayerName = true;
    // Shift let go before the letter: the text input already said "B".
    h.key_down(vk::Shift);
    h.key_down('B', true);
    h.type("B");
    h.key_up(vk::Shift);
    h.key_up('B');
    // A Russian layout: the keys are those of Latin letters.
    Stroke(h, 'F', "А");
    Stroke(h, 'Y', "н");
    Stroke(h, vk::OemPeriod, "ю");
    Stroke(h, '7', "7", true);
    Stroke(h, vk::OemMinus, "-"); // no name character
    EXPECT_EQ(h->Settings.NetPlayerName, Utf8ToCp1251("BАню7"));

    // Backspace erases one character, on its press (and its repeats), not again on release.
    h.key_down(vk::Back);
    h.text(8);
    h.key_up(vk::Back);
    EXPECT_EQ(h->Settings.NetPlayerName, Utf8ToCp1251("BАню"));

    // Ten bytes at most, as the settings file and the network keep them.
    h.type("ЩукаЩукаЩука");
    EXPECT_EQ(h->Settings.NetPlayerName, Utf8ToCp1251("BАнюЩукаЩу"));

    // The game's name takes text the same way; the player's name is left alone.
    h->text.EditPlayerName = false;
    h->text.EditSessionName = true;
    h->Settings.SessionName.Clear();
    h.type("Море 2!");
    EXPECT_EQ(h->Settings.SessionName, Utf8ToCp1251("Море2"));
    EXPECT_EQ(h->Settings.NetPlayerName, Utf8ToCp1251("BАнюЩукаЩу"));
    h->text.EditSessionName = false;
    h.type("x");
    EXPECT_EQ(h->Settings.SessionName, Utf8ToCp1251("Море2")) << "no field open, nothing taken";
}

TEST(LobbyFields, RoundCountTakesDigitKeys) {
    Harness h;
    h->text.EditRounds = true;
    h.key_up(vk::Numpad1);
    h.key_up('2');
    h.key_up('3'); // two digits at most
    EXPECT_EQ(h->text.RoundsText, "12");
    h.key_up(vk::Back);
    EXPECT_EQ(h->text.RoundsText, "1");
    h.key_up(vk::Up); // navigation ends every field's edit mode
    EXPECT_FALSE(h->text.EditRounds);
}

TEST(DialogGuard, OnlyEnterEscapeOrSpaceClearIt) {
    struct Case {
        int key;
        bool cleared;
    } cases[] = {{vk::Return, true}, {vk::Escape, true}, {vk::Space, true}, {vk::Down, false}, {'Y', false}};
    for (const Case& c : cases) {
        Harness h;
        h->text.DialogGuard = true;
        h.key_up(c.key);
        EXPECT_EQ(h->text.DialogGuard, !c.cleared) << c.key;
        EXPECT_EQ(h->Scene, scene::Menu) << c.key;
        EXPECT_EQ(h->menu.SelectedItem, 7) << "swallowed: " << c.key;
    }
}

TEST(DisplayToggle, AltEnterOnEveryScreen) {
    for (std::string_view s : {scene::Menu, scene::Options, scene::Game, scene::Exit, scene::EnterName}) {
        Harness::Options o;
        o.fakePlatform = true;
        Harness h(o);
        h->Scene = s;
        h.key_up(vk::Return, false, false, true);
        EXPECT_EQ(h->Settings.Windowed, 0) << s;
        EXPECT_TRUE(h.fake().fullScreen) << s;
        EXPECT_EQ(h->Scene, s) << "Alt+Enter activates nothing";
        h.key_up(vk::Return, false, false, true);
        EXPECT_EQ(h->Settings.Windowed, 1) << s;
    }
}

// A single-player game started from the main menu, paused and left.
TEST(Session, StartPauseResumeAndLeaveByKeys) {
    Harness h;
    SelectMenuItem(h, 1);
    h.key_up(vk::Return);
    ASSERT_EQ(h->Scene, scene::Game);
    EXPECT_TRUE(h->Timer2.Enabled()) << "the level intro holds the sea";
    EXPECT_LT(h.shell().cursorCounter, 0) << "cursor hidden";

    // A pause taken in the intro, resumed: the intro ends with it.
    h.key_up('P');
    EXPECT_TRUE(h->world.PauseFlag);
    h.key_up(vk::Pause);
    EXPECT_FALSE(h->world.PauseFlag);
    EXPECT_FALSE(h->Timer2.Enabled());

    h.key_up('P');
    h.advance(5000);
    EXPECT_TRUE(h->world.PauseFlag) << "a pause lasts";
    h.key_up(vk::Escape); // Escape resumes too
    EXPECT_FALSE(h->world.PauseFlag);
    EXPECT_FALSE(h->Timer2.Enabled());

    h.key_up(vk::Escape); // asks
    ASSERT_EQ(h->Scene, scene::ExitGame);
    EXPECT_TRUE(h->Timer2.Enabled());
    EXPECT_GE(h.shell().cursorCounter, 0);
    h.key_up('N');
    EXPECT_EQ(h->Scene, scene::Game);
    EXPECT_FALSE(h->Timer2.Enabled());
    EXPECT_FALSE(h->world.PauseFlag);

    h.key_up(vk::Escape);
    h.key_up('Y');
    EXPECT_EQ(h->Scene, scene::Menu);
    EXPECT_TRUE(h->world.SinglePlayer);
    EXPECT_EQ(h->menu.SelectedItem, 7);
}

// In a multiplayer round's intro Escape neither leaves nor cuts the intro short.
TEST(Session, EscapeDuringARoundIntroDoesNothing) {
    Harness h;
    h->world.SinglePlayer = false;
    h->Scene = scene::Game;
    h->world.RoundIntro = true;
    h->Timer2.SetEnabled(true);
    h.key_up(vk::Escape);
    EXPECT_EQ(h->Scene, scene::Game);
    EXPECT_TRUE(h->world.RoundIntro);
    EXPECT_TRUE(h->Timer2.Enabled());
    EXPECT_FALSE(h->world.LeaveAfterRound);
}

TEST(Session, StartAndLeaveByClicks) {
    Harness h;
    h.click(300, 200); // "Start"
    ASSERT_EQ(h->Scene, scene::Game);
    h.advance(2100); // past the intro
    ASSERT_FALSE(h->Timer2.Enabled());
    h.click(300, 200); // a click in the game does nothing
    EXPECT_EQ(h->Scene, scene::Game);
    h.key_up(vk::Escape);
    h.click(420, 320); // "no"
    EXPECT_EQ(h->Scene, scene::Game);
    h.key_up(vk::Escape);
    h.click(330, 320); // "yes"
    EXPECT_EQ(h->Scene, scene::Menu);
}

TEST(Session, PauseKeyWorksOnlyInASinglePlayerGame) {
    Harness h;
    h.key_up('P');
    EXPECT_FALSE(h->world.PauseFlag);
    h->Scene = scene::Game;
    h->world.SinglePlayer = false;
    h.key_up('P');
    EXPECT_FALSE(h->world.PauseFlag);
}

TEST(Session, GameOverScreenLeavesOnAnyKeyOrClick) {
    for (bool byClick : {false, true}) {
        Harness h;
        h.click(300, 200);
        h->world.ExitConfirmed = true; // the skeleton's doing
        h->Timer3.SetEnabled(true);
        h.advance(2600);
        ASSERT_EQ(h->Scene, scene::GameOver2);
        if (byClick)
            h.click(10, 10);
        else
            h.key_up('Q');
        EXPECT_EQ(h->Scene, scene::Menu) << byClick;
        EXPECT_FALSE(h->Timer3.Enabled());
    }
}

TEST(Steering, MouseNudgesAndRecentresInThePicture) {
    struct Case {
        int cx, cy;
        int heldKey; // 0: none
        bool recentred;
    } cases[] = {
        {450, 300, 0, true},    {350, 300, 0, true},  {400, 350, 0, true},
        {400, 250, 0, true},    {400, 300, 0, false}, // at the centre: nothing to steer
        {450, 300, 'D', false},                       // the held direction wins
        {350, 300, 'D', true},
    };
    for (const Case& c : cases) {
        Harness h;
        h.click(300, 200);
        h.advance(2100);
        if (c.heldKey) {
            h.key_down(c.heldKey);
            h.input().Update(true);
        }
        h.shell().cursorX = c.cx, h.shell().cursorY = c.cy;
        h.mouse_move(c.cx, c.cy);
        const int ex = c.recentred ? 400 : c.cx, ey = c.recentred ? 300 : c.cy;
        EXPECT_EQ(h.shell().cursorX, ex) << c.cx << "," << c.cy;
        EXPECT_EQ(h.shell().cursorY, ey) << c.cx << "," << c.cy;
    }
}

TEST(Steering, NoSteeringWhilePaused) {
    Harness h;
    h.click(300, 200);
    h.key_up('P');
    h.shell().cursorX = 450, h.shell().cursorY = 200;
    h.mouse_move(450, 200);
    EXPECT_EQ(h.shell().cursorX, 450);
}

// From the name entry to the table, and the ways around it.
struct NameEntry {
    Harness h;
    explicit NameEntry(uint32_t plainScore) {
        h->FinalScore = plainScore ^ 1;
        h->Scene = std::string(scene::EnterName);
        h->menu.SelectedItem = 1;
    }
    void type(std::string_view utf8) {
        for (char c : Utf8ToCp1251(utf8))
            h.text(uint8_t(c));
    }
};

TEST(NameEntry, AcceptedNameGoesIntoTheTableAndTheFile) {
    NameEntry n(1'000'000);
    n.type("Вася-Пупок!"); // "-" and "!" are not kept
    EXPECT_EQ(n.h->text.EnteredName, Utf8ToCp1251("ВасяПупок"));
    n.type("xy"); // full at ten
    EXPECT_EQ(n.h->text.EnteredName, Utf8ToCp1251("ВасяПупокx"));
    n.h.text(8);
    n.type("2");
    n.h.key_up(vk::Return);
    ASSERT_EQ(n.h->Scene, scene::Send);
    n.h.key_up(vk::Down); // "no", do not send
    n.h.key_up(vk::Return);
    EXPECT_EQ(n.h->Scene, scene::HiScores);
    const Settings file = DecodeSettings(n.h.config_bytes());
    EXPECT_EQ(file.HighScores[0].Name, Utf8ToCp1251("ВасяПупок2"));
    EXPECT_EQ(file.HighScores[0].Score ^ 1, 1'000'000u);
    EXPECT_EQ(n.h->menu.MenuReturnItem, 3);
}

TEST(NameEntry, EscapeOnSendStoresNothing) {
    NameEntry n(1'000'000);
    n.type("Nobody");
    const auto before = n.h.config_bytes();
    n.h.key_up(vk::Return);
    n.h.key_up(vk::Escape);
    EXPECT_EQ(n.h->Scene, scene::HiScores);
    EXPECT_EQ(n.h.config_bytes(), before);
    EXPECT_NE(n.h->Settings.HighScores[0].Name, "Nobody");
}

TEST(NameEntry, SendingWithoutAServerStaysOnTheQuestion) {
    NameEntry n(1'000'000);
    n.h->IdHTTP1.SetBaseUrl("http://127.0.0.1:9"); // nobody listens there
    n.type("Bob");
    n.h.key_up(vk::Return);
    n.h.key_up('Y');
    EXPECT_EQ(n.h->Scene, scene::Send);
    ASSERT_EQ(n.h.shell().boxes.size(), 1u);
    EXPECT_EQ(n.h.shell().boxes[0].text, Utf8ToCp1251("Не могу соедениться с сервером!"));
    EXPECT_NE(n.h->Settings.HighScores[0].Name, "Bob");
    n.h.key_up(vk::Down);
    n.h.key_up(vk::Return); // "no" stores it ("N" would be Escape, which does not)
    EXPECT_EQ(n.h->Scene, scene::HiScores);
    EXPECT_EQ(n.h->Settings.HighScores[0].Name, "Bob");
}

TEST(NameEntry, SendAnsweredNoByTheMouse) {
    NameEntry n(1'000'000);
    n.type("Mouse");
    n.h.key_up(vk::Space); // Space confirms the name as Enter does
    ASSERT_EQ(n.h->Scene, scene::Send);
    n.h.click(600, 500); // beside the answers: nothing
    EXPECT_EQ(n.h->Scene, scene::Send);
    n.h.click(415, 325); // "no"
    EXPECT_EQ(n.h->Scene, scene::HiScores);
    EXPECT_EQ(DecodeSettings(n.h.config_bytes()).HighScores[0].Name, "Mouse");
}

TEST(NameEntry, TypingElsewhereStoresNothing) {
    Harness h;
    h.text('a');
    EXPECT_TRUE(h->text.EnteredName.Empty());
    EXPECT_TRUE(h->Settings.AddText.Empty());
}

TEST(NameEntry, EndOfGameAsksForANameOnlyAboveTheTenthEntry) {
    for (int extra : {0, 1}) {
        Harness h;
        h.click(300, 200);
        ASSERT_NE(h->world.LocalFish(), nullptr);
        h->world.LocalFish()->Score =
            int32_t(((h->Settings.HighScores[9].Score ^ 1u) + uint32_t(extra)) ^ 1u);
        h->world.ExitConfirmed = true;
        h->EndGame();
        EXPECT_EQ(h->Scene, extra ? scene::EnterName : scene::Menu) << extra;
    }
}

TEST(CloseBox, QuestionOverAScreenGivesWayToExit) {
    Harness h;
    SelectMenuItem(h, 3);
    h.key_up(vk::Return);
    h.key_up(vk::Up);
    h.key_up(vk::Return);
    ASSERT_EQ(h->Scene, scene::Clear);
    h.close();
    EXPECT_EQ(h->Scene, scene::Exit);
    EXPECT_EQ(h->menu.SelectedItem, 1);
    h.key_up(vk::Return);
    EXPECT_TRUE(h->Closed());
}

TEST(MoreGames, OpensTheLinkFileOnlyWhenItIsThere) {
    const fs::path saved = fs::current_path();
    for (bool present : {false, true}) {
        Harness h;
        fs::current_path(h.folder());
        if (present)
            std::ofstream(h.folder() / "moregames.url") << "[InternetShortcut]\r\nURL=https://a.example/\r\n";
        SelectMenuItem(h, 5);
        h.key_up(vk::Return);
        fs::current_path(saved);
        ASSERT_EQ(h.shell().opens.size(), present ? 1u : 0u);
        if (present) {
            EXPECT_EQ(fs::path(h.shell().opens[0]).filename(), "moregames.url");
        }
        EXPECT_EQ(h->Scene, scene::Menu);
    }
}

} // namespace
} // namespace vv
