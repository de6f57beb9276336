#pragma once
// The game window and its back surface on SDL: a software surface the game
// draws on, presented through a streaming texture or the window's own
// surface, and the window's events translated for the game.

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "platform/present_path.h"
#include "platform/ttf_canvas.h"
#include "platform/viewport.h"

namespace vv {

// The message of a display that cannot go full screen; the numbers are the
// mode the game asks for.
inline constexpr const char* kDisplayModeError = "Display mode cannot be changed (1024x768 24bit)";

class SdlDisplay final : public Display {
  public:
    // Without `headless` opens the window (throws DisplayError when it cannot);
    // with it there is only the back surface.
    SdlDisplay(const PlatformOptions& options, const std::string& gameFolder);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    bool CanDraw() const override { return back_ != nullptr; }
    SDL_Surface* Back() override { return back_; }
    Canvas& BackCanvas() override { return *canvas_; }
    void Flip() override;
    void SetFullScreen(bool full) override;
    bool IsFullScreen() const override { return fullScreen_; }
    bool IsForeground() const override { return foreground_; }
    void SetIcon(SDL_Surface* icon) override;
    bool PollEvent(WindowEvent& event) override;
    void WaitEvent(int ms) override;
    void Wake() override;

    // Our own events (a posted key release) join the queue behind everything
    // the window has delivered so far.
    void Post(const WindowEvent& event);
    SDL_Window* Window() const { return window_; }
    bool Headless() const { return window_ == nullptr; }
    // Where the picture sits in the window, in window coordinates.
    Viewport WindowViewport() const;
    // How Flip shows the picture; chosen once, when the window opens.
    PresentPath Path() const { return path_; }

  private:
    bool OpenPresenter();
    // False when no renderer can be made, or when `refuseEmulated` and the
    // only one draws in software.
    bool OpenRenderer(bool refuseEmulated);
    bool OpenWindowSurface(bool setHint);
    void PresentOnWindowSurface();
    void Release();
    void Pump();
    void Translate(const SDL_Event& e);
    void MousePosition(int wx, int wy, WindowEvent& event) const;

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* back_ = nullptr;
    std::unique_ptr<TtfCanvas> canvas_;
    std::deque<WindowEvent> queue_;
    PresentPath path_ = PresentPath::Texture;
    bool fullScreen_ = false;
    bool foreground_ = true;
    bool leftDown_ = false;
    // With a window a wake is an event of ours on SDL's queue, which SDL's
    // wait returns for; without one, the wait is on `woken_`.
    Uint32 wakeEvent_ = SDL_USEREVENT;
    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;
    bool woken_ = false;
};

} // namespace vv
