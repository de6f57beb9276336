/*
 * Carries out the shell requests on top of SdlDisplay. A message box falls back to standard error
 * when the display is headless or SDL cannot show one. Opening a target launches a helper process
 * whose id is kept in openers_, to be reaped on a later open or at destruction. The cursor calls
 * keep their own visibility count and position, so a headless display still answers them. Window
 * coordinates are turned into picture coordinates, and back, through the display's viewport.
 */
#include "platform/sdl_shell.h"

#include <SDL.h>

#include <cstdio>

#include "platform/cp1251.h"
#include "platform/desktop_open.h"

namespace vv {

SdlShell::~SdlShell() {
    ReapOpeners(openers_);
}

void SdlShell::MessageBox(std::string_view text, std::string_view caption) {
    const std::string utf8Text = Cp1251ToUtf8(text);
    const std::string utf8Caption = Cp1251ToUtf8(caption);
    // SDL_ShowSimpleMessageBox returns 0 on success; a headless display or any failure prints the
    // text to stderr instead.
    if (!display_.Headless() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Caption.c_str(),
                                                         utf8Text.c_str(), display_.Window()) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
}

void SdlShell::Open(const std::string& target) {
    // Earlier openers are reaped before a new one starts, as the destructor does at the end.
    ReapOpeners(openers_);
    const auto argument = OpenerArgument(target);
    if (!argument) return;
    const int pid = LaunchOpener(*argument);
    if (pid > 0) openers_.push_back(pid);
}

int SdlShell::ShowCursor(bool show) {
    const bool wasVisible = cursor_.Visible();
    const int value = cursor_.Change(show);
    // SDL is told only when the count crosses zero: going from 0 to -1 hides the cursor, while
    // going from -1 to -2 changes nothing.
    if (!display_.Headless() && cursor_.Visible() != wasVisible)
        SDL_ShowCursor(cursor_.Visible() ? SDL_ENABLE : SDL_DISABLE);
    return value;
}

void SdlShell::GetCursorPos(int& x, int& y) {
    if (display_.Headless()) {
        x = cursorX_, y = cursorY_;
        return;
    }
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(display_.Window(), &wx, &wy);
    OutputToPicture(display_.WindowViewport(), gx - wx, gy - wy, x, y);
}

void SdlShell::SetCursorPos(int x, int y) {
    // The position is stored before the headless return, so GetCursorPos reports it back when
    // there is no window.
    cursorX_ = x, cursorY_ = y;
    if (display_.Headless()) return;
    int ox = 0, oy = 0;
    PictureToOutput(display_.WindowViewport(), x, y, ox, oy);
    SDL_WarpMouseInWindow(display_.Window(), ox, oy);
}

void SdlShell::PostKeyUp(int virtualKey) {
    WindowEvent up;
    up.kind = WindowEvent::Kind::KeyUp;
    up.key = virtualKey;
    display_.Post(up);
}

bool SdlShell::CapsLock() const {
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

} // namespace vv
