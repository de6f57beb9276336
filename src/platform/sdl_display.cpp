/*
 * Owns the software back surface the game draws on, the window, and one way of presenting it: a
 * renderer with a streaming texture, or the window's own surface. The constructor picks that way
 * once (OpenPresenter), and Flip presents by it, adding black bars around the viewport. Window
 * events go from SDL through Pump and Translate into queue_, which PollEvent drains and Post
 * appends to. WaitEvent and Wake block and unblock on SDL's queue when there is a window, and on a
 * condition variable when headless. Release frees everything in dependency order and serves both
 * the destructor and failed construction.
 */
#include "platform/sdl_display.h"

#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/key_map.h"
#include "platform/x11_fullscreen.h"
#include "platform/x11_title.h"

namespace vv {

SdlDisplay::SdlDisplay(const PlatformOptions& options, const std::string& gameFolder) {
    // The back surface exists headless and windowed alike, so the game always has a surface to
    // draw on.
    back_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (!back_) throw DisplayError(std::string("Cannot create the back surface: ") + SDL_GetError());
    SDL_FillRect(back_, nullptr, 0);
    canvas_ = std::make_unique<TtfCanvas>(back_, gameFolder);
    // Headless stops here: window_ stays null, which Pump, WaitEvent, Wake and SetFullScreen test,
    // and Flip finds no renderer.
    if (options.headless) return;

    // A close request is the game's to answer, not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A constructor that throws gets no destructor call, so each failure path calls Release
    // itself.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Release();
        throw DisplayError(std::string("Cannot start the display: ") + SDL_GetError());
    }
    videoStarted_ = true;
    // SDL answers (Uint32)-1 when no event numbers are left; wakeEvent_ then keeps SDL_USEREVENT.
    if (const Uint32 type = SDL_RegisterEvents(1); type != Uint32(-1)) wakeEvent_ = type;
    window_ = SDL_CreateWindow(options.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth, kScreenHeight, SDL_WINDOW_SHOWN);
    if (!window_ || !OpenPresenter()) {
        // The error text is taken before Release, so the cleanup calls cannot replace it first.
        const std::string why = SDL_GetError();
        Release();
        throw DisplayError("Cannot open the game window: " + why);
    }
    // After the renderer: making one may recreate the X window, title and all.
    SetLegacyWindowTitle(window_, options.caption);
    SDL_StartTextInput();
    Flip(); // black, rather than whatever the window held before the first frame
}

SdlDisplay::~SdlDisplay() {
    Release();
}

void SdlDisplay::Release() {
    // The canvas was made on back_ and goes before it; the texture goes before its renderer and
    // the renderer before its window; the video subsystem goes last. Every pointer is nulled, so a
    // second call does nothing.
    canvas_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (back_) SDL_FreeSurface(back_);
    texture_ = nullptr, renderer_ = nullptr, window_ = nullptr, back_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

Viewport SdlDisplay::WindowViewport() const {
    // Headless, the viewport is that of a window of exactly the screen size, not full screen.
    if (!window_) return PictureViewport(kScreenWidth, kScreenHeight, false);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return PictureViewport(w, h, fullScreen_);
}

namespace {

// True when the renderer draws through a software rasteriser: SDL's own, or
// GL emulated on the processor.
bool EmulatedRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // A renderer SDL cannot describe is taken as not emulated.
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    // Renderers whose name does not begin with "opengl" are taken as drawing on hardware;
    // "opengles2" also passes this prefix test.
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's context is current right after it is made.
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    // glGetString is fetched at run time through SDL; if it cannot be had, the renderer is taken
    // as not emulated.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name && SoftwareGl(reinterpret_cast<const char*>(name));
}

} // namespace

bool SdlDisplay::OpenPresenter() {
    // A choice made through SDL's own hint stands; otherwise a renderer is
    // kept only where GL is not emulated in software.
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    // Example: hint "software" gives askRenderer false, so the window surface is tried first; hint
    // "1" asks for a renderer and accepts even an emulated one. Only without a hint is an emulated
    // renderer refused and the hint set for the window surface.
    const bool askRenderer = hint ? PathFromHint(hint) == PresentPath::Texture : MayHaveGraphicsDevice();
    if (askRenderer && OpenRenderer(hint == nullptr)) return true;
    if (OpenWindowSurface(hint == nullptr)) return true;
    // Some video drivers have no window surface of their own.
    return OpenRenderer(false);
}

bool SdlDisplay::OpenRenderer(bool refuseEmulated) {
    // Accelerated with vertical sync first; SDL's software renderer only when that fails and
    // emulation is allowed.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ && refuseEmulated && EmulatedRenderer(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        return false;
    }
    if (!renderer_ && !refuseEmulated) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    // The texture has back_'s own format, so Flip can upload back_'s pixels and pitch as they are.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    // A renderer without its texture is of no use; it is destroyed so the next attempt starts from
    // nothing.
    if (!texture_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        return false;
    }
    // No blending, since the picture simply replaces what is below; linear filtering smooths the
    // scaling.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    path_ = PresentPath::Texture;
    return true;
}

bool SdlDisplay::OpenWindowSurface(bool setHint) {
    // SDL would otherwise back the window surface with a texture of its own,
    // which is the very cost this path is taken to avoid.
    // SDL asks the hint once, at the first window surface of the video
    // device; it is not left behind for whatever the process opens next.
    if (setHint) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    // Reset only when it was set here, so a hint the user set stays in force.
    if (setHint) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (!shown) return false;
    path_ = PresentPath::WindowSurface;
    return true;
}

void SdlDisplay::PresentOnWindowSurface() {
    SDL_Surface* shown = SDL_GetWindowSurface(window_); // made anew after a change of size
    if (!shown) return;
    // The picture is placed by the same viewport rule the texture path and mouse mapping use.
    const Viewport v = PictureViewport(shown->w, shown->h, fullScreen_);
    SDL_Rect to{v.x, v.y, v.w, v.h};
    // At exactly the picture size a plain copy suffices; with equal formats a linear stretch,
    // otherwise SDL's scaled blit, which also converts the format.
    if (v.w == kScreenWidth && v.h == kScreenHeight) {
        SDL_BlitSurface(back_, nullptr, shown, &to);
    } else if (back_->format->format == shown->format->format) {
        SDL_SoftStretchLinear(back_, nullptr, shown, &to);
    } else {
        SDL_BlitScaled(back_, nullptr, shown, &to);
    }
    // The bars around the picture, where the output is larger than the picture.
    const SDL_Rect bars[4] = {{0, 0, shown->w, v.y},
                              {0, v.y + v.h, shown->w, shown->h - v.y - v.h},
                              {0, v.y, v.x, v.h},
                              {v.x + v.w, v.y, shown->w - v.x - v.w, v.h}};
    // Empty bars are skipped. Example: with the picture at x 240, y 0, size 1440x1080 on a
    // 1920x1080 surface, top and bottom have height 0, and left and right are each 240 wide.
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(shown, &bar, SDL_MapRGB(shown->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
}

void SdlDisplay::Flip() {
    if (path_ == PresentPath::WindowSurface) {
        PresentOnWindowSurface();
        return;
    }
    // Headless there is no renderer and nothing to show.
    if (!renderer_) return;
    SDL_UpdateTexture(texture_, nullptr, back_->pixels, back_->pitch);
    int w = 0, h = 0;
    // The renderer's output size is used, not the window size, for placing the picture.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Viewport v = PictureViewport(w, h, fullScreen_);
    const SDL_Rect dest{v.x, v.y, v.w, v.h};
    // Clearing to opaque black paints the bars around the picture each frame.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}

void SdlDisplay::SetFullScreen(bool full) {
    // Headless only records the wish, so IsFullScreen reports it.
    if (!window_) {
        fullScreen_ = full;
        return;
    }
    if (full == fullScreen_) return;
    if (full) {
        // On failure this throws with kDisplayModeError and leaves fullScreen_ false.
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            throw DisplayError(kDisplayModeError);
        }
        fullScreen_ = true;
        SDL_Rect bounds;
        // When SDL cannot give the display's bounds, covering the screen is skipped.
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0)
            CoverScreenWithoutWindowManager(window_, bounds);
    } else {
        // Leaving full screen never throws: the state is cleared and the window returns to screen
        // size, centred, whatever SDL answered.
        if (SDL_SetWindowFullscreen(window_, 0) != 0)
            std::fprintf(stderr, "Cannot leave full screen: %s\n", SDL_GetError());
        fullScreen_ = false;
        SDL_SetWindowSize(window_, kScreenWidth, kScreenHeight);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // Redraw at once for the new size.
    Flip();
}

void SdlDisplay::SetIcon(SDL_Surface* icon) {
    if (window_ && icon) SDL_SetWindowIcon(window_, icon);
}

void SdlDisplay::Post(const WindowEvent& event) {
    // Pumping first keeps order: window events that arrived before this post come out ahead of it.
    Pump();
    queue_.push_back(event);
}

void SdlDisplay::Pump() {
    // Without a window every event is our own; SDL's queue is left to others.
    if (!window_) return;
    SDL_Event e;
    // Each SDL event turns into zero or more game events on queue_.
    while (SDL_PollEvent(&e))
        Translate(e);
}

bool SdlDisplay::PollEvent(WindowEvent& event) {
    // SDL is asked only when the queue is dry, so events already queued are served first.
    if (queue_.empty()) Pump();
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

void SdlDisplay::WaitEvent(int ms) {
    // Nothing to wait for while events are queued or when the timeout is not positive.
    if (!queue_.empty() || ms <= 0) return;
    if (!window_) {
        std::unique_lock lock(wakeMutex_);
        // The predicate returns at once for a wake that came before the wait; clearing woken_
        // afterwards spends that wake whether or not the wait timed out.
        wakeSignal_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return woken_; });
        woken_ = false;
        return;
    }
    // A null event leaves what arrives on SDL's queue for Pump; our wake event falls to
    // Translate's default case and is dropped.
    SDL_WaitEventTimeout(nullptr, ms);
}

void SdlDisplay::Wake() {
    if (window_) {
        SDL_Event e{};
        e.type = wakeEvent_;
        // SDL_PushEvent may be called from any thread, so Wake can come from another thread.
        SDL_PushEvent(&e);
        return;
    }
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    // Notified after the lock is released, so the waiter can take it at once.
    wakeSignal_.notify_all();
}

void SdlDisplay::MousePosition(int wx, int wy, WindowEvent& event) const {
    // Window coordinates become picture coordinates through the current viewport.
    OutputToPicture(WindowViewport(), wx, wy, event.x, event.y);
}

void SdlDisplay::Translate(const SDL_Event& e) {
    // Events that carry another window's id are skipped below.
    const Uint32 id = SDL_GetWindowID(window_);
    WindowEvent ev;
    switch (e.type) {
    case SDL_QUIT: // a termination signal: ask, as the close box does
        ev.kind = WindowEvent::Kind::CloseQuery;
        queue_.push_back(ev);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            ev.kind = WindowEvent::Kind::CloseQuery;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The game turns a maximise into full screen; the window itself never stays maximised.
            SDL_RestoreWindow(window_);
            ev.kind = WindowEvent::Kind::Maximize;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            ev.kind = WindowEvent::Kind::Minimize;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            foreground_ = true;
            ev.kind = WindowEvent::Kind::Activate;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            foreground_ = false;
            // A press begun before focus was lost can no longer complete a click.
            leftDown_ = false;
            ev.kind = WindowEvent::Kind::Deactivate;
            break;
        default:
            // Other window events yield nothing; returning skips the push below.
            return;
        }
        queue_.push_back(ev);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.windowID != id) break;
        const int key = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
        // Keys without a game code are dropped.
        if (key == 0) break;
        ev.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
        ev.key = key;
        ev.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        ev.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        ev.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        queue_.push_back(ev);
        if (e.type == SDL_KEYDOWN) {
            // When ControlCharOfKey gives a non-zero code, a Char event follows the KeyDown.
            if (const int ch = ControlCharOfKey(key)) {
                WindowEvent typed;
                typed.kind = WindowEvent::Kind::Char;
                typed.ch = uint8_t(ch);
                queue_.push_back(typed);
            }
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (e.text.windowID != id) break;
        // Each byte of the converted text becomes one Char event, in order.
        for (char c : TypedTextToCp1251(e.text.text)) {
            WindowEvent typed;
            typed.kind = WindowEvent::Kind::Char;
            typed.ch = uint8_t(c);
            queue_.push_back(typed);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.windowID != id) break;
        ev.kind = WindowEvent::Kind::MouseMove;
        MousePosition(e.motion.x, e.motion.y, ev);
        queue_.push_back(ev);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.windowID != id) break;
        // Left, right and middle become 1, 2 and 3; other buttons are dropped.
        const int button = e.button.button == SDL_BUTTON_LEFT     ? 1
                           : e.button.button == SDL_BUTTON_RIGHT  ? 2
                           : e.button.button == SDL_BUTTON_MIDDLE ? 3
                                                                  : 0;
        if (button == 0) break;
        ev.button = button;
        MousePosition(e.button.x, e.button.y, ev);
        // Button events carry no modifiers, so the current keyboard state is read.
        const SDL_Keymod mod = SDL_GetModState();
        ev.shift = (mod & KMOD_SHIFT) != 0;
        ev.ctrl = (mod & KMOD_CTRL) != 0;
        ev.alt = (mod & KMOD_ALT) != 0;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            if (button == 1) leftDown_ = true;
            ev.kind = WindowEvent::Kind::MouseDown;
            queue_.push_back(ev);
            break;
        }
        // A left press and release over the picture is a click, reported before the release.
        const Viewport v = WindowViewport();
        // The test is in window coordinates against the viewport, so a release on the bars is no
        // click: with the picture at x 240 and width 1440, x 239 and x 1680 fall outside.
        const bool inside =
            e.button.x >= v.x && e.button.x < v.x + v.w && e.button.y >= v.y && e.button.y < v.y + v.h;
        if (button == 1 && leftDown_ && inside) {
            WindowEvent click = ev;
            click.kind = WindowEvent::Kind::Click;
            queue_.push_back(click);
        }
        // Any left release ends the press, inside the picture or not.
        if (button == 1) leftDown_ = false;
        ev.kind = WindowEvent::Kind::MouseUp;
        queue_.push_back(ev);
        break;
    }
    default:
        break;
    }
}

} // namespace vv
