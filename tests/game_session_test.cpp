// A single-player game's start and end: what the screen, the music, the
// sounds and the table see on each road out of a game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "ui/scenes.h"
#include "support/fake_http_server.h"
#include "support/harness.h"
#include "support/sprite_fakes.h"
#include "world/player.h"
#include "world/scenery.h"

namespace vv {
namespace {

using test::Harness;

// A game on the fake machine, whose music player notes every module it loads.
Harness::Options Recorded() {
    // Only the fake platform is switched on here; Songs below casts the music player to FakeMusic,
    // so it is only meaningful on harnesses built from these options.
    Harness::Options o;
    o.fakePlatform = true;
    return o;
}

// The static_cast is unchecked: a harness built without Recorded() would give a FakeMusic
// reference to some other player.
test::FakeMusic& Songs(Harness& h) {
    return static_cast<test::FakeMusic&>(h.music());
}

// Walks only the sprite engine's direct children and keeps those that are a T and not dead, so a
// sprite that has been killed but is still listed does not count.
template <class T> std::vector<T*> Alive(TForm1& form) {
    std::vector<T*> out;
    TSpriteEngine& e = form.DXSpriteEngine1.Engine();
    for (int i = 0; i < e.ChildCount(); ++i)
        if (auto* s = dynamic_cast<T*>(e.Child(i)); s && !s->IsDead()) out.push_back(s);
    return out;
}

std::string BackgroundPicture(TForm1& f) {
    const TImageSprite* s = f.world.Background.get();
    // An empty name when there is no background or no picture makes comparisons fail rather than
    // dereference null.
    return s && s->ImageItem ? s->ImageItem->Name() : std::string();
}

// The size check comes first so that s.size() - tail.size() cannot wrap around; for "music/2.xm"
// and "2.xm" the compare starts at offset 6.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Starts a game from the main menu's first item and lets the level intro pass.
void StartFromMenu(Harness& h) {
    h->menu.SelectedItem = 1;
    // The level intro still runs after this; the tests advance 2100 ms to get past it, which the
    // intro test below pins between 1900 and 2100 ms.
    h->StartGame();
}

// Ends a started game as a confirmed leave (or a game over) with `plainScore`
// on the fish; the game takes its result from there.
void FinishWith(Harness& h, uint32_t plainScore) {
    // The fish holds its score in held form, cast to int32; with no local fish, the score is left
    // as it was.
    if (TPlayer* fish = h->world.LocalFish()) fish->Score = int32_t(HeldScore(plainScore));
    // Without ExitConfirmed, EndGame only asks, as FirstCallAsksAndFreezesTheGame shows.
    h->world.ExitConfirmed = true;
    h->EndGame();
}

// "Send" answered no: the result goes into the table and the main menu returns.
void DeclineSending(Harness& h) {
    h->text.EnteredName.Assign("Pike");
    h->Scene = std::string(scene::Send);
    // On the Send question, item 2 is "no".
    h->menu.SelectedItem = 2;
    h->AnswerSend();
}

TEST(StartGame, FromTheMenuShowsLevelOneOverTheSeaWithTheCursorHidden) {
    Harness h(Recorded());
    const size_t loads = Songs(h).loads.size();
    StartFromMenu(h);
    h.frames(1);
    EXPECT_EQ(h->Scene, scene::Game);
    EXPECT_EQ(h->world.Level, 1);
    EXPECT_TRUE(h->Timer2.Enabled()); // the level intro
    EXPECT_FALSE(h->world.PauseFlag);
    // A negative cursor counter means the cursor is hidden.
    EXPECT_LT(h.shell().cursorCounter, 0);
    EXPECT_EQ(h->menu.MenuReturnItem, 7);
    EXPECT_TRUE(Alive<TMenuB>(h.form()).empty());
    EXPECT_TRUE(BackgroundPicture(h.form()).rfind("FonGame", 0) == 0) << BackgroundPicture(h.form());
    // The count taken before the start makes sure that exactly one module is loaded by it.
    ASSERT_EQ(Songs(h).loads.size(), loads + 1);
    EXPECT_TRUE(EndsWith(Songs(h).loads.back(), "2.xm"));
}

TEST(StartGame, ResetsTheGameStateOfTheLastGame) {
    Harness h;
    h->world.BestScore = 99;
    h->world.LeaveAfterRound = true;
    h->world.ExitConfirmed = true;
    h->world.PauseFlag = true;
    h->FinalScore = HeldScore(500);
    StartFromMenu(h);
    EXPECT_EQ(h->world.BestScore, 0);
    EXPECT_TRUE(h->world.TableDirty);
    EXPECT_FALSE(h->world.LeaveAfterRound || h->world.ExitConfirmed || h->world.PauseFlag);
    EXPECT_EQ(h->FinalScore, HeldScore(0));
}

// A capture-less lambda converts to the function pointer that `before` holds.
TEST(StartGame, TheLevelIntroLastsItsWholeTimeWhateverTheMenusLeftRunning) {
    struct Case {
        const char* what;
        void (*before)(Harness&);
    } cases[] = {
        {"after a name entry",
         [](Harness& h) {
             StartFromMenu(h);
             h.advance(2100);
             // 5000 is above the table's tenth entry, so this goes through the name entry before
             // DeclineSending.
             FinishWith(h, 5000);
             h.advance(1500);
             DeclineSending(h);
         }},
        {"after a focus loss in the menus",
         [](Harness& h) {
             h->FormDeactivate();
             h.advance(1500);
             // The focus loss pauses the game; the flag is cleared by hand so that only what the
             // pause left running could differ.
             h->world.PauseFlag = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        c.before(h);
        StartFromMenu(h);
        h.advance(1900);
        EXPECT_TRUE(h->Timer2.Enabled()); // still the intro
        EXPECT_EQ(h->world.Level, 1);
        h.advance(200);
        EXPECT_FALSE(h->Timer2.Enabled());
    }
}

TEST(StartGame, AParalysisDoesNotOutliveItsGame) {
    Harness h;
    StartFromMenu(h);
    h.advance(2100);
    h->SetTimerRunning(SeaTimer::Paralysis, true); // a paralysing hazard taken
    h.advance(1000);
    FinishWith(h, 0);
    ASSERT_EQ(h->Scene, scene::Menu);
    StartFromMenu(h);
    // The paralysis started above must not carry over into the next game; the check reads Timer1.
    EXPECT_FALSE(h->Timer1.Enabled());
}

TEST(Session, MusicOffIsNeverTouchedByStartOrEnd) {
    Harness::Options o = Recorded();
    o.settings->MusicOn = 0;
    Harness h(o);
    StartFromMenu(h);
    // The first end goes to the name entry; the second ends from there. Neither end nor the start
    // may load or play a module.
    FinishWith(h, 5000); // through the name entry
    FinishWith(h, 0);
    EXPECT_TRUE(Songs(h).loads.empty());
    EXPECT_TRUE(Songs(h).plays.empty());
}

TEST(EndGame, FirstCallAsksAndFreezesTheGame) {
    Harness h;
    StartFromMenu(h);
    h.advance(2100); // the intro is over
    ASSERT_FALSE(h->Timer2.Enabled());
    h->EndGame();
    EXPECT_EQ(h->Scene, scene::ExitGame);
    EXPECT_EQ(h->menu.SelectedItem, 1);
    EXPECT_TRUE(h->world.PauseFlag);
    EXPECT_TRUE(h->Timer2.Enabled());
    // A counter of zero or more means the cursor is shown again for the question.
    EXPECT_GE(h.shell().cursorCounter, 0);
    EXPECT_EQ(Alive<TAsk>(h.form()).size(), 1u);
    h.advance(5000); // the pause holds
    EXPECT_EQ(h->Scene, scene::ExitGame);
}

TEST(EndGame, StopsEverySoundOnlyWhenSoundIsOn) {
    for (uint8_t soundOn : {1, 0}) {
        fakes::FakeSoundDevice device;
        Harness::Options o;
        o.settings->SoundOn = soundOn;
        Harness h(o);
        h->DXWaveList1.DXSound = &device;
        h->DXWaveList1.Items.Initialize();
        StartFromMenu(h);
        h->DXWaveList1.Items.Find("Beep").Play();
        // The log is cleared after the beep, so only the stops that EndGame issues are counted, by
        // their "stop#" prefix.
        device.log->events.clear();
        h->EndGame();
        int stops = 0;
        for (const std::string& e : device.log->events)
            stops += e.rfind("stop#", 0) == 0;
        if (soundOn)
            EXPECT_GE(stops, h->DXWaveList1.Items.Count());
        else
            EXPECT_EQ(stops, 0);
    }
}

TEST(EndGame, OnlyAResultAboveTheTenthEntryAsksForAName) {
    struct Case {
        uint32_t score;
        std::string_view scene;
    } cases[] = {
        {0, scene::Menu},        {99, scene::Menu},        {100, scene::Menu}, // equal is not enough
        {101, scene::EnterName}, {5000, scene::EnterName}, {0xFFFFFFFEu, scene::EnterName},
    };
    for (const Case& c : cases) {
        Harness h(Recorded());
        StartFromMenu(h);
        // Loads are counted after the start, so the one module expected is the end's "1.xm".
        const size_t loads = Songs(h).loads.size();
        FinishWith(h, c.score);
        h.frames(1);
        EXPECT_EQ(h->Scene, c.scene) << c.score;
        // FinalScore keeps the held value after the fish is gone.
        EXPECT_EQ(h->FinalScore, HeldScore(c.score)) << "the result outlives the fish";
        ASSERT_EQ(Songs(h).loads.size(), loads + 1);
        EXPECT_TRUE(EndsWith(Songs(h).loads.back(), "1.xm"));
        EXPECT_FALSE(h->Timer3.Enabled());
        if (c.scene == scene::EnterName) {
            EXPECT_TRUE(h->world.PauseFlag);
            EXPECT_TRUE(h->Timer2.Enabled());
            EXPECT_EQ(Alive<TAsk>(h.form()).size(), 1u);
        } else {
            EXPECT_FALSE(h->world.PauseFlag);
            EXPECT_FALSE(h->Timer2.Enabled());
            EXPECT_EQ(BackgroundPicture(h.form()), "FonMenu");
            EXPECT_EQ(h->menu.SelectedItem, 7);
            EXPECT_EQ(Alive<TMenuB>(h.form()).size(), 7u);
            EXPECT_TRUE(h->world.SinglePlayer);
        }
    }
}

TEST(EndGame, TheTableComparesUnsignedPlainScores) {
    Harness h;
    // A held 0 is the plain score 1: a result of 1 only equals it.
    h->Settings.HighScores[9].Score = 0;
    StartFromMenu(h);
    // Plain 2 is held as 3; 1 only ties with the entry, and a tie is not enough.
    FinishWith(h, 1);
    EXPECT_EQ(h->Scene, scene::Menu);
    StartFromMenu(h);
    FinishWith(h, 2);
    EXPECT_EQ(h->Scene, scene::EnterName);
}

// From the name entry through "Send" answered no into the table and the file.
TEST(NameEntry, AnsweringNoStoresTheResultUnderTheTypedName) {
    Harness h;
    StartFromMenu(h);
    FinishWith(h, 750);
    ASSERT_EQ(h->Scene, scene::EnterName);
    // The table stores names in CP1251, so the name is converted on the way in and back to UTF-8
    // for the comparisons.
    h->text.EnteredName.Assign(Utf8ToCp1251("Вася"));
    h->Scene = std::string(scene::Send);
    h->menu.SelectedItem = 2;
    h->AnswerSend();
    h.frames(1);

    const auto& table = h->Settings.HighScores;
    EXPECT_EQ(Cp1251ToUtf8(table[3].Name.View()), "Вася"); // after 1000, 900 and 800, before 700
    EXPECT_EQ(PlainScore(table[3].Score), 750u);
    EXPECT_EQ(PlainScore(table[4].Score), 700u);
    EXPECT_EQ(PlainScore(table[9].Score), 200u);
    // Decoding the saved config bytes shows that the new row also reached the file, not only
    // memory.
    const Settings file = DecodeSettings(h.config_bytes());
    EXPECT_EQ(Cp1251ToUtf8(file.HighScores[3].Name.View()), "Вася");
    EXPECT_EQ(PlainScore(file.HighScores[3].Score), 750u);

    EXPECT_TRUE(Alive<TAsk>(h.form()).empty());
    EXPECT_EQ(BackgroundPicture(h.form()), "FonMenu");
    // The menu comes back with item 3 selected.
    EXPECT_EQ(h->menu.MenuReturnItem, 3);
    EXPECT_EQ(Cp1251ToUtf8(h->text.EnteredName.View()), "Вася"); // kept for the next game
}

TEST(NameEntry, SendingStoresOnlyWhenTheServerTakesIt) {
    struct Case {
        const char* what;
        std::string versionReply, submitReply;
        bool stored;
    } cases[] = {
        {"both OK", "OK|1|2|3|tok|x", "OK", true},
        {"version refused", "NO", "OK", false},
        {"lower-case ok", "ok|1|2|3|tok|x", "OK", false},
        {"submission refused", "OK|1|2|3|tok|x", "ERR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake server routes by the request target: anything containing "version&" gets the
        // version reply, and everything else gets the submission reply.
        test::FakeHttpServer server([&](const std::string& head) {
            const std::string target = test::RequestTarget(head);
            return test::FakeReply(200, target.find("version&") != std::string::npos ? c.versionReply
                                                                                     : c.submitReply);
        });
        Harness h;
        h->IdHTTP1.SetBaseUrl(server.BaseUrl());
        StartFromMenu(h);
        FinishWith(h, 4321);
        h->text.EnteredName.Assign("Pike");
        h->Scene = std::string(scene::Send);
        // Item 1 on the Send question is "yes", so the result is sent.
        h->menu.SelectedItem = 1;
        h->AnswerSend();

        // 4321 beats the default top entry of 1000, so a stored result lands in row 0.
        const bool inTable = h->Settings.HighScores[0].Name == "Pike";
        EXPECT_EQ(inTable, c.stored);
        // DialogGuard is false again afterwards, whether the send succeeded or failed.
        EXPECT_FALSE(h->text.DialogGuard);
        if (c.stored) {
            EXPECT_TRUE(h.shell().boxes.empty());
            EXPECT_EQ(PlainScore(h->Settings.HighScores[0].Score), 4321u);
        } else {
            // Any refusal, including "ok" in lower case, gives the same single message box and
            // stores nothing.
            ASSERT_EQ(h.shell().boxes.size(), 1u);
            EXPECT_EQ(h.shell().boxes[0].text, Utf8ToCp1251("Не могу соедениться с сервером!"));
            EXPECT_EQ(h->Scene, scene::Send); // the player may try again
            EXPECT_EQ(Alive<TAsk>(h.form()).size(), 1u);
        }
    }
}

TEST(NameEntry, ScreenShowsTheFinalScoreAfterTheFishIsGone) {
    Harness h(Recorded());
    StartFromMenu(h);
    FinishWith(h, 1250);
    // Clearing the recorded texts leaves only those drawn in the next frame, so a stale line
    // cannot satisfy the search.
    h.fake().canvas.texts.clear();
    h.frames(1);
    bool found = false;
    for (const auto& t : h.fake().canvas.texts)
        found |= t.x == 290 && t.y == 315 && Cp1251ToUtf8(t.text) == "Ваш результат:     1250";
    EXPECT_TRUE(found);
}

} // namespace
} // namespace vv
