#include "platform/x11_fullscreen.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace vv {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

int IgnoreXError(::Display*, XErrorEvent*) {
    return 0;
}

// The window `holder` names in its _NET_SUPPORTING_WM_CHECK property, or 0.
::Window CheckWindow(::Display* display, ::Window holder, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    if (XGetWindowProperty(display, holder, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = ::Window(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

// A window manager that follows the desktop conventions names a window of its
// own on the root, and that window names itself; a stale name left by one
// that has gone points at a window that is no more.
bool WindowManagerRuns(::Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const ::Window named = CheckWindow(display, DefaultRootWindow(display), check);
    if (!named) return false;
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreXError);
    const bool alive = CheckWindow(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return alive;
}

} // namespace
#endif

bool CoverScreenWithoutWindowManager(SDL_Window* window, const SDL_Rect& bounds) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Display* display = info.info.x11.display;
    if (WindowManagerRuns(display)) return false;
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y, unsigned(bounds.w),
                      unsigned(bounds.h));
    XRaiseWindow(display, info.info.x11.window);
    XSync(display, False);
    return true;
#else
    (void)window;
    (void)bounds;
    return false;
#endif
}

} // namespace vv
