/*
 * Drives the game form through a test `Harness` that owns the form (reached with `->`), a virtual
 * clock, a display, input and a shell. It covers what the close box does in each scene, the
 * maximise and minimise commands, activation, the three interval timers, the frame ticker and the
 * frame loop, the cursor counter, two games in one process and PNG capture. Each test sets form
 * fields such as `Scene`, then sends events, advances virtual time or runs frames. It then checks
 * form state, shell message boxes or the bytes of the config file. The fake-platform option swaps
 * in a display and input that count flips and updates.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <fstream>

#include "ui/scenes.h"
#include "sprites/sprite.h"
#include "support/harness.h"
#include "support/sea_fixture.h"

namespace vv {
namespace {

namespace fs = std::filesystem;
using test::Harness;

// System command codes handed to `WMGetSysCommand`; the minimise cases below show they are
// compared as whole values, so a neighbour such as `kMinimize + 1` does nothing.
constexpr int kMaximize = 61488;
constexpr int kMinimize = 61472;

// A refused close never closes the window. In six scenes (Game, ExitGame, EnterName, Send,
// GameOver2, Scelet) it changes nothing, and in Exit, already asked, it also changes nothing. From
// Menu, Options, HiScores, MP2 and Clear it turns into the Exit question with item 1 selected.
TEST(CloseQuery, WhatTheCloseBoxDoesInEachScene) {
    struct Case {
        std::string_view scene;
        std::string_view after; // the scene afterwards
        int selected;           // SelectedItem afterwards
    } cases[] = {
        {scene::Game, scene::Game, 7},           {scene::ExitGame, scene::ExitGame, 7},
        {scene::EnterName, scene::EnterName, 7}, {scene::Send, scene::Send, 7},
        {scene::Menu, scene::Exit, 1},           {scene::Options, scene::Exit, 1},
        {scene::HiScores, scene::Exit, 1},       {scene::MP2, scene::Exit, 1},
        {scene::GameOver2, scene::GameOver2, 7}, {scene::Scelet, scene::Scelet, 7},
        {scene::Clear, scene::Exit, 1},          {scene::Exit, scene::Exit, 7}, // asked already: nothing more
    };
    // A fresh harness per case, so one case's scene change cannot leak into the next.
    for (const Case& c : cases) {
        Harness h;
        h->Scene = c.scene;
        // The config bytes are compared before and after: a refused close must write nothing.
        const auto before = h.config_bytes();
        h.close();
        EXPECT_FALSE(h->Closed()) << c.scene;
        EXPECT_EQ(h->Scene, c.after) << c.scene;
        EXPECT_EQ(h->menu.SelectedItem, c.selected) << c.scene;
        EXPECT_EQ(h.config_bytes(), before) << c.scene;
    }
}

// With `CloseAllowed` set the window closes even from the Game scene, and the in-memory settings
// are written out; decoding the file back proves the two edited fields reached disk.
TEST(CloseQuery, AllowedCloseSavesWhateverChanged) {
    Harness h;
    h->Scene = std::string(scene::Game); // the flag wins over every scene
    h->CloseAllowed = true;
    h->Settings.SoundOn = 0;
    h->Settings.AddText.Assign("hello");
    h.close();
    EXPECT_TRUE(h->Closed());
    const Settings file = DecodeSettings(h.config_bytes());
    EXPECT_EQ(file.SoundOn, 0);
    EXPECT_EQ(file.AddText, "hello");
}

// A folder with a child standing where the config file was makes the save fail. Exactly one box
// starting with "I/O error " is shown (`rfind` at 0 is a prefix test), and the window closes
// anyway.
TEST(CloseQuery, UnwritableSettingsAreReportedButTheWindowStillCloses) {
    Harness h;
    h->CloseAllowed = true;
    fs::remove(h.configPath());
    fs::create_directories(h.configPath() / "in-the-way");
    h.close();
    EXPECT_TRUE(h->Closed());
    ASSERT_EQ(h.shell().boxes.size(), 1u);
    EXPECT_EQ(h.shell().boxes[0].text.rfind("I/O error ", 0), 0u);
}

// Maximise returns false, so it is not passed on; it switches to full screen, clears `Windowed` in
// memory and in the file at once, and starts `DXTimer1`.
TEST(SystemCommand, MaximiseGoesFullScreenAndSavesAtOnce) {
    Harness h;
    ASSERT_EQ(DecodeSettings(h.config_bytes()).Windowed, 1);
    EXPECT_FALSE(h->WMGetSysCommand(kMaximize)); // never passed on
    EXPECT_TRUE(h.display().IsFullScreen());
    EXPECT_EQ(h->Settings.Windowed, 0);
    EXPECT_EQ(DecodeSettings(h.config_bytes()).Windowed, 0);
    EXPECT_TRUE(h->DXTimer1.Enabled());
}

// Every command here returns true. Only minimise in the Game scene of a single-player game sets
// the pause and starts `Timer2`, and nothing here goes full screen.
TEST(SystemCommand, MinimisePausesOnlyASinglePlayerGame) {
    struct Case {
        int command;
        std::string_view scene;
        bool single;
        bool pauses;
    } cases[] = {
        {kMinimize, scene::Game, true, true},      {kMinimize, scene::Game, false, false},
        {kMinimize, scene::Menu, true, false},     {kMinimize, scene::ExitGame, true, false},
        {kMinimize + 1, scene::Game, true, false}, // compared whole, low bits not masked
        {kMaximize + 2, scene::Game, true, false}, {0xF060, scene::Game, true, false},
    };
    for (const Case& c : cases) {
        Harness h;
        h->Scene = c.scene;
        h->world.SinglePlayer = c.single;
        EXPECT_TRUE(h->WMGetSysCommand(c.command)) << c.command;
        EXPECT_EQ(h->world.PauseFlag, c.pauses) << c.command << " " << c.scene;
        EXPECT_EQ(h->Timer2.Enabled(), c.pauses) << c.command << " " << c.scene;
        EXPECT_FALSE(h.display().IsFullScreen());
    }
}

// Window events sent through the harness reach the same minimise and maximise handlers as the
// system commands.
TEST(SystemCommand, WindowEventsReachTheHandlers) {
    Harness h;
    h->Scene = scene::Game;
    h->world.SinglePlayer = true;
    WindowEvent e;
    e.kind = WindowEvent::Kind::Minimize;
    h.send(e);
    EXPECT_TRUE(h->world.PauseFlag);
    e.kind = WindowEvent::Kind::Maximize;
    h.send(e);
    EXPECT_TRUE(h.display().IsFullScreen());
}

// Deactivation pauses in any scene, but only for a single player, and starts `Timer2` only then.
// Frames stop until reactivation; `FrameCounter` is a `uint8_t`, hence the cast in the comparison.
TEST(Deactivate, PausesSinglePlayerInAnySceneAndStopsTheFrames) {
    for (bool single : {true, false}) {
        Harness h;
        h->world.SinglePlayer = single;
        h->Scene = scene::HiScores;
        h.key_down('W');
        WindowEvent e;
        e.kind = WindowEvent::Kind::Deactivate;
        h.send(e);
        EXPECT_EQ(h->world.PauseFlag, single);
        EXPECT_EQ(h->Timer2.Enabled(), single);
        const uint8_t frames = h->FrameCounter;
        h.frames(5);
        EXPECT_EQ(h->FrameCounter, frames) << "no frame while inactive";
        e.kind = WindowEvent::Kind::Activate;
        h.send(e);
        h.frames(1);
        EXPECT_EQ(h->FrameCounter, uint8_t(frames + 1));
        // A key held while the window went away is not still held.
        EXPECT_FALSE(h.input().State(kUp));
    }
}

// `Timer2` ticks at 2000 ms: 1984 ms changes nothing and 16 more reaches the first tick. Each case
// either stops the timer and goes to the Game scene, clearing `RoundIntro`, or keeps it running. A
// further 6000 ms, three more ticks, must leave that state unchanged.
TEST(Timer2, TicksByTheStateOfTheGame) {
    struct Case {
        const char* what;
        bool single;
        std::string_view scene;
        bool roundIntro;
        bool pause;
        bool keepsRunning;
        std::string_view sceneAfter;
    } cases[] = {
        {"level intro ends", true, scene::Game, false, false, false, scene::Game},
        {"pause holds", true, scene::Game, false, true, true, scene::Game},
        {"round results hold", false, scene::Game, false, false, true, scene::Game},
        {"round results hold even paused", false, scene::Game, false, true, true, scene::Game},
        {"round intro ends", false, scene::Game, true, false, false, scene::Game},
        {"a refused leave resumes play", true, scene::ExitGame, false, false, false, scene::Game},
        {"multiplayer leave question", false, scene::ExitGame, false, false, false, scene::Game},
        {"skeleton rises", true, scene::Scelet, false, false, false, scene::Game},
    };
    for (const Case& c : cases) {
        Harness h;
        h->world.SinglePlayer = c.single;
        h->Scene = c.scene;
        h->world.RoundIntro = c.roundIntro;
        h->world.PauseFlag = c.pause;
        h->Timer2.SetEnabled(true);
        h.advance(1984);
        EXPECT_EQ(h->Scene, c.scene) << c.what << ": not before 2000 ms";
        h.advance(16);
        EXPECT_EQ(h->Timer2.Enabled(), c.keepsRunning) << c.what;
        EXPECT_EQ(h->Scene, c.sceneAfter) << c.what;
        // Whenever the timer stopped, `RoundIntro` must be off.
        EXPECT_FALSE(h->world.RoundIntro && !c.keepsRunning) << c.what;
        h.advance(6000);
        EXPECT_EQ(h->Timer2.Enabled(), c.keepsRunning) << c.what << ": three ticks later";
    }
}

// The timer has run 3500 ms, so its next tick is due at 4000. Enabling it again keeps that
// schedule, so at 3996 the intro is still on, and by 4012 it has ended and the timer has stopped.
TEST(Timer2, NextRoundIntroEndsAtTheRunningTimersNextTick) {
    Harness h;
    h->world.SinglePlayer = false;
    h->Scene = scene::Game;
    h->Timer2.SetEnabled(true); // round results showing
    h.advance(3500);
    ASSERT_TRUE(h->Timer2.Enabled());
    h->world.RoundIntro = true;
    h->Timer2.SetEnabled(true); // starting it again does not restart the interval
    h.advance(496);
    EXPECT_TRUE(h->world.RoundIntro);
    h.advance(16);
    EXPECT_FALSE(h->world.RoundIntro);
    EXPECT_FALSE(h->Timer2.Enabled());
}

// `Timer1` fires once at 5000 ms and switches itself off: still on at 4992, off at 5008.
TEST(Timer1, IsOneShot) {
    Harness h;
    h->Timer1.SetEnabled(true);
    h.advance(4992);
    EXPECT_TRUE(h->Timer1.Enabled());
    h.advance(16);
    EXPECT_FALSE(h->Timer1.Enabled());
}

// At 2512 ms `Timer3`'s first tick turns Scelet into GameOver2. It stays enabled, so the tick at
// 5000 does the same again after the scene is set back.
TEST(Timer3, ShowsGameOverAndKeepsTicking) {
    Harness h;
    h->Scene = scene::Scelet;
    h->Timer3.SetEnabled(true);
    h.advance(2496);
    EXPECT_EQ(h->Scene, scene::Scelet);
    h.advance(16);
    EXPECT_EQ(h->Scene, scene::GameOver2);
    h->Scene = scene::Scelet;
    h.advance(2500);
    EXPECT_EQ(h->Scene, scene::GameOver2);
    EXPECT_TRUE(h->Timer3.Enabled());
}

// A poll fires at most once, however many intervals were missed. After the late fire at 10000 ms,
// the next one is due a full interval from that poll: not at 1999 ms, but at 2000. Re-enabling a
// stopped timer starts a fresh interval, so 1999 ms after enabling, 1 ms remains.
TEST(FormTimers, LateTicksAreNotCaughtUp) {
    VirtualClock clock;
    FormTimer t(clock, 2000);
    int fired = 0;
    t.onTimer = [&] { ++fired; };
    EXPECT_FALSE(t.Poll()) << "off";
    t.SetEnabled(true);
    clock.Advance(10000); // the loop was stuck for five intervals
    EXPECT_TRUE(t.Poll());
    EXPECT_FALSE(t.Poll());
    clock.Advance(1999);
    EXPECT_FALSE(t.Poll());
    clock.Advance(1);
    EXPECT_TRUE(t.Poll());
    EXPECT_EQ(fired, 2);
    t.SetEnabled(false);
    clock.Advance(5000);
    EXPECT_FALSE(t.Poll());
    t.SetEnabled(true); // a switched-off timer starts a fresh interval
    clock.Advance(1999);
    EXPECT_FALSE(t.Poll());
    EXPECT_EQ(t.MsUntilDue(), 1u);
}

// The handler stops and restarts its own timer inside the callback. Five 100 ms advances still
// give five fires, so the restart is not undone by the poll that called it.
TEST(FormTimers, HandlerMayRestartItsOwnTimer) {
    VirtualClock clock;
    FormTimer t(clock, 100);
    int fired = 0;
    t.onTimer = [&] {
        ++fired;
        t.SetEnabled(false);
        t.SetEnabled(true);
    };
    t.SetEnabled(true);
    for (int i = 0; i < 5; ++i) {
        clock.Advance(100);
        t.Poll();
    }
    EXPECT_EQ(fired, 5);
}

// Lag is the count of whole 16 ms intervals since the last tick: 40 ms gives 2, and 100 ms gives
// 6. An inactive `Idle` does not tick and does not consume time, so the next active call still
// sees those 16 ms as lag 1. Re-enabling after a stop starts from now: lag 1, not 7.
TEST(FrameTicker, LagCountAndActiveOnly) {
    VirtualClock clock;
    FrameTicker t(clock, 16);
    int lag = 0;
    t.onTimer = [&](int l) { lag = l; };
    struct Step {
        uint64_t advance;
        bool active;
        int lag; // 0: no tick
    } steps[] = {{15, true, 0}, {1, true, 1}, {40, true, 2}, {16, false, 0}, {0, true, 1}, {100, true, 6}};
    for (const Step& s : steps) {
        clock.Advance(s.advance);
        lag = 0;
        EXPECT_EQ(t.Idle(s.active), s.lag != 0) << s.advance;
        EXPECT_EQ(lag, s.lag) << s.advance;
    }
    t.SetEnabled(false);
    clock.Advance(100);
    EXPECT_FALSE(t.Idle(true));
    t.SetEnabled(true); // no huge lag after a stop
    clock.Advance(16);
    EXPECT_TRUE(t.Idle(true));
    EXPECT_EQ(lag, 1);
}

// 125 frames of 20 ms make 2500 ms, which the figure reports as 50 frames a second.
TEST(FrameTicker, FrameRateFigure) {
    VirtualClock clock;
    FrameTicker t(clock, 16);
    for (int i = 0; i < 125; ++i) {
        clock.Advance(20);
        t.Idle(true);
    }
    EXPECT_EQ(t.FrameRate(), 50);
}

// Menu sprites are freed so the red fill can only vanish through the frame's clear. Three frames
// give three counts, three flips and three input updates, and black corners at (0,0) and
// (799,599).
TEST(FrameLoop, ClearsCountsAndFlipsEveryFrame) {
    Harness::Options o;
    o.fakePlatform = true;
    Harness h(o);
    h->DXSpriteEngine1.Engine().FreeChildren(); // no menu over the cleared surface
    SDL_Surface* back = h.display().Back();
    SDL_FillRect(back, nullptr, SDL_MapRGB(back->format, 255, 0, 0));
    const int updates = static_cast<test::FakeInput&>(h.input()).updates;
    h.frames(3);
    EXPECT_EQ(h->FrameCounter, 3);
    EXPECT_EQ(h.fake().flips, 3);
    EXPECT_EQ(static_cast<test::FakeInput&>(h.input()).updates, updates + 3);
    EXPECT_EQ(h.pixel(0, 0), 0u);
    EXPECT_EQ(h.pixel(799, 599), 0u);
}

// A sprite that notes its move counts, paints a square and can kill itself.
class Probe : public TSprite {
  public:
    // Starts as a 10 by 10 square at (100,100); `moves_` points to the test's vector, which must
    // outlive the sprite.
    Probe(TSprite* parent, std::vector<int>* moves) : TSprite(parent), moves_(moves) {
        X = 100, Y = 100, Width = 10, Height = 10;
    }
    // Records the move count the engine passes, then kills itself if asked, so the loop's handling
    // of sprites killed mid-step can be seen.
    void Step(int moveCount) override {
        moves_->push_back(moveCount);
        if (killOnStep) Kill();
    }
    // Paints pure green on the engine's surface, so a pixel read of 0x00FF00 proves the sprite was
    // drawn.
    void Render() override {
        SDL_Rect r{X, Y, Width, Height};
        SDL_FillRect(Engine()->Surface, &r, SDL_MapRGB(Engine()->Surface->format, 0, 255, 0));
    }
    bool killOnStep = false;

  private:
    std::vector<int>* moves_;
};

// `FrameCounter` wraps from 255 to 0, and each sprite step receives that same value; 257 frames
// give 257 recorded steps.
TEST(FrameLoop, FrameCounterWrapsTo0AndIsTheSpritesMoveCount) {
    Harness h;
    std::vector<int> moves;
    Spawn<Probe>(&h->DXSpriteEngine1.Engine(), &moves);
    h.frames(255);
    EXPECT_EQ(h->FrameCounter, 255);
    EXPECT_EQ(moves.back(), 255);
    h.frames(1);
    EXPECT_EQ(h->FrameCounter, 0);
    EXPECT_EQ(moves.back(), 0);
    h.frames(1);
    EXPECT_EQ(moves.back(), 1);
    EXPECT_EQ(moves.size(), 257u);
}

// Both probes step, the killed one is freed before drawing (its `SpriteRef` turns false), and only
// the survivor is painted. The next frame has a single step.
TEST(FrameLoop, SpritesStepThenTheDeadGoThenTheRestDraw) {
    Harness h;
    h->DXSpriteEngine1.Engine().FreeChildren(); // only the probes on the surface
    std::vector<int> moves;
    Probe* stays = Spawn<Probe>(&h->DXSpriteEngine1.Engine(), &moves);
    SpriteRef<Probe> goes = Spawn<Probe>(&h->DXSpriteEngine1.Engine(), &moves);
    goes->X = 300;
    goes->killOnStep = true;
    h.frames(1);
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_FALSE(goes) << "freed in the frame it was killed";
    EXPECT_EQ(h.pixel(stays->X + 5, stays->Y + 5), 0x00FF00u);
    EXPECT_EQ(h.pixel(305, 105), 0u) << "a killed sprite is not drawn";
    h.frames(1);
    EXPECT_EQ(moves.size(), 3u);
}

// While the fake display cannot draw, frames neither count nor flip.
TEST(FrameLoop, NothingHappensWhileTheDisplayCannotDraw) {
    Harness::Options o;
    o.fakePlatform = true;
    Harness h(o);
    h.fake().canDraw = false;
    h.frames(4);
    EXPECT_EQ(h->FrameCounter, 0);
    EXPECT_EQ(h.fake().flips, 0);
}

// A tick 1000 ms late still runs one frame, not a burst.
TEST(FrameLoop, ALateTickIsStillOneFrame) {
    Harness h;
    h.clock().Advance(1000);
    h->Idle();
    EXPECT_EQ(h->FrameCounter, 1);
}

// A busy machine makes frames late; the sea makes up the time one extra step
// a frame, so nothing jumps, and a long pause is not made up at all.
TEST(FrameLoop, TheSeaCatchesUpLateFramesOneStepAtATime) {
    // This fish moves 2 in X a step, so halving the change counts steps. The 64 ms frame is three
    // intervals behind and is made up one extra step a frame: 2, 2, 2, then back to 1. The 1000 ms
    // gap is dropped: 1.
    test::SeaGame g;
    g.StartSingle();
    TFish* fish = AddFish(g.f, 2, 520, 1);
    g.h.frames(1);
    std::vector<int> steps;
    int32_t x = fish->X;
    for (uint64_t ms : {16, 64, 16, 16, 16, 1000, 16}) {
        g.h.clock().Advance(ms);
        g.f.ProcessEvents();
        g.f.Idle();
        steps.push_back((fish->X - x) / 2);
        x = fish->X;
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 2, 2, 1, 1, 1}));
}

// 'A' and the right arrow give left and right. Out of the foreground no state holds, even for keys
// still down; back in front only keys still held count.
TEST(FrameLoop, InputStatesFollowHeldKeysOnlyInFront) {
    Harness::Options o;
    o.fakePlatform = true;
    Harness h(o);
    h.key_down('A');
    h.key_down(0x27); // right arrow
    h.frames(1);
    EXPECT_TRUE(h.input().State(kLeft));
    EXPECT_TRUE(h.input().State(kRight));
    h.fake().foreground = false;
    h.frames(1);
    EXPECT_FALSE(h.input().State(kLeft));
    h.fake().foreground = true;
    h.key_up('A');
    h.frames(1);
    EXPECT_FALSE(h.input().State(kLeft));
    EXPECT_TRUE(h.input().State(kRight));
}

// `Idle` returns how long the loop may wait. Right after a frame that is the 16 ms frame interval,
// never 0. While inactive the frame ticker does not count, so only the interval timers bound the
// wait.
TEST(Loop, IdleNeverAsksToSpin) {
    Harness h;
    h.frames(1);
    // Right after a frame the loop may wait until the next one is due.
    EXPECT_EQ(h->Idle(), 16u);
    WindowEvent e;
    e.kind = WindowEvent::Kind::Deactivate;
    h.send(e);
    h->Timer3.SetEnabled(true);
    EXPECT_GT(h->Idle(), 16u) << "inactive, only the interval timers wake it";
}

// The fake display refuses full screen. The handler's error becomes one box under the application
// title, and frames still run afterwards.
TEST(Loop, AHandlerErrorIsShownAndTheGameGoesOn) {
    Harness::Options o;
    o.fakePlatform = true;
    Harness h(o);
    h.fake().failFullScreen = true;
    WindowEvent e;
    e.kind = WindowEvent::Kind::Maximize;
    h.send(e);
    ASSERT_EQ(h.shell().boxes.size(), 1u);
    EXPECT_EQ(h.shell().boxes[0].text, "Display mode cannot be changed (1024x768 24bit)");
    EXPECT_EQ(h.shell().boxes[0].caption, ApplicationTitle());
    h.frames(2);
    EXPECT_EQ(h->FrameCounter, 2);
}

// Each case sets the counter, then asks for a side; the second check confirms the sign matches the
// request (0 or above shown). For example, -5 shown lands on 0, and 4 hidden lands on -1.
TEST(ShowCursorState, LeavesTheCounterAtTheNearestValueOnTheAskedSide) {
    struct Case {
        int counter;
        bool show;
        int after;
    } cases[] = {
        {0, true, 1},   {-1, true, 0},  {-5, true, 0},   {3, true, 4},
        {0, false, -1}, {4, false, -1}, {-1, false, -1}, {-9, false, -8},
    };
    Harness h;
    for (const Case& c : cases) {
        h.shell().cursorCounter = c.counter;
        h->ShowCursorState(c.show);
        EXPECT_EQ(h.shell().cursorCounter, c.after) << c.counter << " " << c.show;
        EXPECT_EQ(h.shell().cursorCounter >= 0, c.show) << c.counter << " " << c.show;
    }
}

// From -3 the first show lands on 0 and the second moves it to 1, still visible.
TEST(ShowCursorState, ShowingTwiceLeavesItVisible) {
    Harness h;
    h.shell().cursorCounter = -3;
    h->ShowCursorState(true);
    h->ShowCursorState(true);
    EXPECT_EQ(h.shell().cursorCounter, 1);
}

// Frames, fish, settings and the close of game a leave game b untouched; each harness has its own
// config file.
TEST(TwoGames, LiveSideBySideInOneProcess) {
    Harness a, b;
    a->Scene = scene::Game;
    a->world.FishCount = 3;
    a.frames(10);
    a->Settings.SoundOn = 0;
    a->CloseAllowed = true;
    a.close();
    EXPECT_EQ(b->Scene, scene::Menu);
    EXPECT_EQ(b->world.FishCount, 0);
    EXPECT_EQ(b->FrameCounter, 0);
    EXPECT_FALSE(b->Closed());
    EXPECT_EQ(DecodeSettings(a.config_bytes()).SoundOn, 0);
    EXPECT_EQ(DecodeSettings(b.config_bytes()).SoundOn, 1);
    b.frames(1);
    EXPECT_EQ(b->FrameCounter, 1);
}

// `pixel` reads back 0xRRGGBB. The file must hold the 8-byte PNG signature plus the 25-byte IHDR
// chunk, hence more than 33 bytes. Width and height are read big-endian from bytes 16–19 and
// 20–23. Saving into a missing folder throws.
TEST(Harness, WritesTheBackSurfaceAsPng) {
    Harness h;
    SDL_Surface* back = h.display().Back();
    SDL_Rect r{10, 20, 5, 5};
    SDL_FillRect(back, &r, SDL_MapRGB(back->format, 0x12, 0x34, 0x56));
    EXPECT_EQ(h.pixel(12, 22), 0x123456u);
    const fs::path file = h.folder() / "shot.png";
    h.save_png(file);
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // IHDR: 800 x 600
    EXPECT_EQ(bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19], 800);
    EXPECT_EQ(bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23], 600);
    EXPECT_THROW(h.save_png(h.folder() / "no" / "such.png"), std::runtime_error);
}

} // namespace
} // namespace vv
