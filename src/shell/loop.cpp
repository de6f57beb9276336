// The main loop: window events to their handlers, the interval timers and
// the frame when they are due, and the session between frames.

#include <algorithm>

#include "shell/form.h"

namespace vv {

namespace {
constexpr int kSysMaximize = 0xF030;
constexpr int kSysMinimize = 0xF020;
constexpr uint64_t kLongestWaitMs = 100;
} // namespace

void TForm1::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TForm1::HandleWindowEvent(const WindowEvent& e) {
    using K = WindowEvent::Kind;
    Guarded([&] {
        switch (e.kind) {
        case K::KeyDown:
            platform.input->KeyEvent(e.key, true);
            FormKeyDown(e.key, e.shift, e.ctrl, e.alt);
            break;
        case K::KeyUp:
            platform.input->KeyEvent(e.key, false);
            FormKeyUp(e.key, e.shift, e.ctrl, e.alt);
            break;
        case K::Char: {
            uint8_t ch = e.ch;
            FormKeyPress(ch);
            break;
        }
        case K::MouseMove:
            DXDraw1MouseMove(e.x, e.y);
            break;
        case K::MouseDown:
            DXDraw1MouseDown(e.button, e.x, e.y);
            break;
        case K::MouseUp:
            DXDraw1MouseUp(e.button, e.x, e.y);
            break;
        case K::Click:
            DXDraw1Click();
            break;
        case K::CloseQuery:
            Close();
            break;
        case K::Maximize:
            WMGetSysCommand(kSysMaximize);
            break;
        case K::Minimize:
            WMGetSysCommand(kSysMinimize);
            break;
        case K::Activate:
            active_ = true;
            break;
        case K::Deactivate:
            active_ = false;
            // Held keys would otherwise stay down until the window returns.
            platform.input->ReleaseAllKeys();
            FormDeactivate();
            break;
        }
    });
}

void TForm1::ProcessEvents() {
    WindowEvent event;
    while (!closed_ && platform.display->PollEvent(event)) {
        HandleWindowEvent(event);
        // A close asked during a wait inside the handler is asked now.
        if (closeRequested_) {
            closeRequested_ = false;
            Close();
        }
    }
}

uint64_t TForm1::Idle() {
    // The session's events run here, between frames, on this thread.
    Guarded([&] { DXPlay1->Poll(); });
    KeepListed();
    Timer1.Poll();
    Timer2.Poll();
    Timer3.Poll();
    DXTimer1.Idle(active_);

    uint64_t wait =
        std::min<uint64_t>({Timer1.MsUntilDue(), Timer2.MsUntilDue(), Timer3.MsUntilDue(), kLongestWaitMs});
    if (DXTimer1.Enabled() && (active_ || !DXTimer1.ActiveOnly()))
        wait = std::min<uint64_t>(wait, DXTimer1.MsUntilDue());
    // Nothing to look for meanwhile: the transport wakes the wait when
    // messages come in (HookTransport).
    return wait;
}

void TForm1::Run() {
    while (!closed_) {
        if (config_.quitRequested && config_.quitRequested()) {
            CloseAllowed = true;
            Close();
            break;
        }
        ProcessEvents();
        if (closed_) break;
        const uint64_t wait = Idle();
        // Sleep in the window's event wait rather than spin; any event, and
        // the network's, wakes us.
        if (wait > 0 && !closed_) platform.display->WaitEvent(int(wait));
    }
}

} // namespace vv
