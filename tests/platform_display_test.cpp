/*
 * Checks the SDL display in two settings: a headless platform with only a back surface, and a real
 * window on SDL's dummy video driver. The window fixture pushes hand-made SDL events into SDL's
 * queue and drains them through PollEvent, checking how they become the game's WindowEvents. Other
 * tests check that Flip puts the back surface into the window, centred in a larger window or
 * scaled into the full screen. Two pure helpers, SoftwareGl and PathFromHint, are checked on their
 * own.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "platform/cp1251.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/present_path.h"
#include "platform/sdl_display.h"
#include "support/headless_sdl.h"

namespace vv {
namespace {

// This runs at namespace scope, so UseDummyDrivers is called before any test creates a display.
const bool kDummy = test::UseDummyDrivers();

// Without a window, the display still gives an 800x600 32-bit back surface and counts as
// foreground. Its full-screen flag just follows SetFullScreen, and PollEvent never yields an
// event.
TEST(HeadlessDisplay, BackSurfaceWithoutAWindow) {
    Platform p = MakeSdlPlatform(PlatformOptions{.headless = true}, VV_GAME_DIR);
    ASSERT_TRUE(p.display->CanDraw());
    SDL_Surface* back = p.display->Back();
    EXPECT_EQ(back->w, 800);
    EXPECT_EQ(back->h, 600);
    EXPECT_EQ(back->format->BitsPerPixel, 32);
    EXPECT_TRUE(p.display->IsForeground());
    p.display->SetFullScreen(true);
    EXPECT_TRUE(p.display->IsFullScreen());
    p.display->SetFullScreen(false);
    EXPECT_FALSE(p.display->IsFullScreen());
    p.display->BackCanvas().SetFont("DS Goose", 16, true);
    p.display->BackCanvas().SetFontColor(kWhite);
    p.display->BackCanvas().TextOut(10, 0, "Menu");
    p.display->Flip();
    WindowEvent e;
    EXPECT_FALSE(p.display->PollEvent(e));

    // With startWindowed false, the display starts out full screen.
    Platform full = MakeSdlPlatform(PlatformOptions{.headless = true, .startWindowed = false}, VV_GAME_DIR);
    EXPECT_TRUE(full.display->IsFullScreen());
}

// A window on SDL's dummy video driver: SDL's own events are pushed in and
// come out as the game's window events.
struct WindowDisplayTest : ::testing::Test {
    // The display is declared before id, so its window exists when the id is read from it.
    SdlDisplay display{PlatformOptions{}, VV_GAME_DIR};
    Uint32 id = SDL_GetWindowID(display.Window());

    // Pumping and then flushing throws away the events SDL raised while the window was created, so
    // Drain sees only what a test pushed.
    void SetUp() override {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // A failed ASSERT here returns from this helper only; the test carries on.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    // Each helper stamps the event with this window's id, because PollEvent drops events for other
    // windows.
    void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode code, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        Push(e);
    }
    void Window(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = Uint8(what);
        Push(e);
    }
    void Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // Polls until the queue is empty and keeps the events in the order they arrived.
    std::vector<WindowEvent> Drain() {
        std::vector<WindowEvent> all;
        WindowEvent e;
        while (display.PollEvent(e))
            all.push_back(e);
        return all;
    }
};

// The six events are W down, W up, Return down, the Char 13 that Return types, and one Char for
// each typed character. The Mute key gives no event at all.
TEST_F(WindowDisplayTest, KeysAndTypedTextBecomeKeyAndCharEvents) {
    Key(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W, KMOD_LSHIFT);
    Key(SDL_KEYUP, SDLK_w, SDL_SCANCODE_W);
    Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    Key(SDL_KEYDOWN, SDLK_MUTE, SDL_SCANCODE_MUTE); // no code: nothing
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    // The text is UTF-8 and each character becomes one Windows-1251 Char; Ж is 0xC6.
    std::strcpy(text.text.text, "Жa");
    Push(text);

    const auto events = Drain();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::KeyDown);
    EXPECT_EQ(events[0].key, 'W');
    EXPECT_TRUE(events[0].shift);
    EXPECT_EQ(events[1].kind, WindowEvent::Kind::KeyUp);
    EXPECT_EQ(events[2].key, vk::Return);
    EXPECT_EQ(events[3].kind, WindowEvent::Kind::Char);
    EXPECT_EQ(events[3].ch, 13);
    EXPECT_EQ(events[4].kind, WindowEvent::Kind::Char);
    EXPECT_EQ(events[4].ch, 0xC6); // Ж
    EXPECT_EQ(events[5].ch, 'a');
}

// Close, maximise and minimise arrive as requests for the game to answer, so the window itself
// must not become maximised. Focus changes set IsForeground as well as producing Deactivate and
// Activate.
TEST_F(WindowDisplayTest, WindowCommandsAreTheGamesToAnswer) {
    Window(SDL_WINDOWEVENT_CLOSE);
    Window(SDL_WINDOWEVENT_MAXIMIZED);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    const auto lost = Drain();
    EXPECT_FALSE(display.IsForeground());
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_EXPOSED); // not the game's business
    const auto gained = Drain();
    EXPECT_TRUE(display.IsForeground());

    using K = WindowEvent::Kind;
    ASSERT_EQ(lost.size(), 4u);
    EXPECT_EQ(lost[0].kind, K::CloseQuery);
    EXPECT_EQ(lost[1].kind, K::Maximize);
    EXPECT_EQ(lost[2].kind, K::Minimize);
    EXPECT_EQ(lost[3].kind, K::Deactivate);
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0].kind, K::Activate);
    EXPECT_EQ(SDL_GetWindowFlags(display.Window()) & SDL_WINDOW_MAXIMIZED, 0u);
}

// A left press followed by a left release yields a Click at the release point, placed before the
// MouseUp. The right button reports as button 2 and never clicks.
TEST_F(WindowDisplayTest, LeftPressAndReleaseMakeAClickBeforeTheRelease) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 210);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 6);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6); // a release without a press: no click
    using K = WindowEvent::Kind;
    const auto events = Drain();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, K::MouseDown);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[1].kind, K::Click);
    EXPECT_EQ(events[1].x, 110);
    EXPECT_EQ(events[1].y, 210);
    EXPECT_EQ(events[2].kind, K::MouseUp);
    EXPECT_EQ(events[3].kind, K::MouseDown);
    EXPECT_EQ(events[3].button, 2);
    EXPECT_EQ(events[4].kind, K::MouseUp);
    EXPECT_EQ(events[5].kind, K::MouseUp);
}

TEST_F(WindowDisplayTest, EventsOfOtherWindowsAreNotOurs) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id + 1000;
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    Push(e);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowDisplayTest, FlipPresentsWindowedAndFullScreen) {
    SDL_FillRect(display.Back(), nullptr, SDL_MapRGB(display.Back()->format, 0, 0, 255));
    display.Flip();
    int w = 0, h = 0;
    SDL_GetWindowSize(display.Window(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Switching to full screen may fail on this driver with a DisplayError; either way, the window
    // must end up windowed at 800x600.
    try {
        display.SetFullScreen(true);
        EXPECT_TRUE(display.IsFullScreen());
        display.Flip();
        // The pointer is read through the scale and the bars of the full screen.
        int fw = 0, fh = 0;
        SDL_GetWindowSize(display.Window(), &fw, &fh);
        // PictureViewport gives the scaled picture's place inside the bars. Its centre must read
        // back as (400, 300), and its last pixel as (799, 599).
        const Viewport v = PictureViewport(fw, fh, true);
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, v.x + v.w / 2, v.y + v.h / 2);
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, v.x + v.w - 1, v.y + v.h - 1);
        const auto presses = Drain();
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[0].x, 400);
        EXPECT_EQ(presses[0].y, 300);
        EXPECT_EQ(presses[1].x, 799);
        EXPECT_EQ(presses[1].y, 599);
        display.SetFullScreen(false);
    } catch (const DisplayError& e) {
        // The expected message names the mode that was asked for.
        EXPECT_STREQ(e.what(), "Display mode cannot be changed (1024x768 24bit)");
    }
    EXPECT_FALSE(display.IsFullScreen());
    SDL_GetWindowSize(display.Window(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

// The pixel of the window's own surface at (x, y), as 0xRRGGBB.
uint32_t Shown(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    uint32_t raw = 0;
    std::memcpy(&raw, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Without GL (the dummy driver has none) the picture goes through the
// window's own surface: 1:1 and centred in a window, with black around it,
// and scaled into the full screen.
TEST_F(WindowDisplayTest, WithoutGlThePictureGoesThroughTheWindowSurface) {
    // The dummy driver has no GL, so Flip must take the window-surface path.
    ASSERT_EQ(display.Path(), PresentPath::WindowSurface);
    SDL_Surface* back = display.Back();
    // A red left half and a blue right half make both the placement and any mirroring visible.
    SDL_Rect left{0, 0, 400, 600}, right{400, 0, 400, 600};
    SDL_FillRect(back, &left, SDL_MapRGB(back->format, 255, 0, 0));
    SDL_FillRect(back, &right, SDL_MapRGB(back->format, 0, 0, 255));
    display.Flip();
    EXPECT_EQ(Shown(display.Window(), 0, 0), 0xFF0000u);
    EXPECT_EQ(Shown(display.Window(), 799, 599), 0x0000FFu);

    // A window larger than the picture: centred, the rest black.
    SDL_SetWindowSize(display.Window(), 1000, 700);
    display.Flip();
    EXPECT_EQ(Shown(display.Window(), 100, 50), 0xFF0000u);
    EXPECT_EQ(Shown(display.Window(), 899, 649), 0x0000FFu);
    EXPECT_EQ(Shown(display.Window(), 99, 350), 0u);
    EXPECT_EQ(Shown(display.Window(), 900, 350), 0u);
    EXPECT_EQ(Shown(display.Window(), 500, 49), 0u);
    EXPECT_EQ(Shown(display.Window(), 500, 650), 0u);
    SDL_SetWindowSize(display.Window(), 800, 600);

    try {
        display.SetFullScreen(true);
    } catch (const DisplayError&) {
        // GTEST_SKIP ends the test here without failing it.
        GTEST_SKIP() << "no full screen on this video driver";
    }
    display.Flip();
    SDL_Surface* full = SDL_GetWindowSurface(display.Window());
    const Viewport v = PictureViewport(full->w, full->h, true);
    // A quarter and three quarters of the way across the viewport fall in the red and blue halves
    // of the scaled picture.
    EXPECT_EQ(Shown(display.Window(), v.x + v.w / 4, v.y + v.h / 2), 0xFF0000u);
    EXPECT_EQ(Shown(display.Window(), v.x + v.w * 3 / 4, v.y + v.h / 2), 0x0000FFu);
    // Bars exist only on the sides where the viewport does not fill the screen, so the pixel just
    // outside is checked only then.
    if (v.x > 0) {
        EXPECT_EQ(Shown(display.Window(), v.x - 1, v.y + v.h / 2), 0u);
    }
    if (v.y > 0) {
        EXPECT_EQ(Shown(display.Window(), v.x + v.w / 2, v.y - 1), 0u);
    }
    display.SetFullScreen(false);
}

// Renderer names of software rasterisers count as software; hardware names do not, even when they
// mention LLVM, and an empty name does not either. Hints "0", "Software" and "false" choose the
// window surface, while "1" and "opengl" choose textures.
TEST(PresentPath, SoftwareGlIsToldFromHardware) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoftwareGl(c.renderer), c.software) << c.renderer;
    EXPECT_EQ(PathFromHint("0"), PresentPath::WindowSurface);
    EXPECT_EQ(PathFromHint("Software"), PresentPath::WindowSurface);
    EXPECT_EQ(PathFromHint("false"), PresentPath::WindowSurface);
    EXPECT_EQ(PathFromHint("1"), PresentPath::Texture);
    EXPECT_EQ(PathFromHint("opengl"), PresentPath::Texture);
}

} // namespace
} // namespace vv
