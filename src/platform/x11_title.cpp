/*
 * Rewrites the legacy X title property of an SDL window as text converted by Xlib, falling back to
 * the raw UTF-8 bytes typed UTF8_STRING; off X11 the function does nothing.
 */
#include "platform/x11_title.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace vv {

void SetLegacyWindowTitle(SDL_Window* window, const std::string& utf8Title) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only a window that SDL reports as X11 has a display and window handle to write to.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    ::Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    char* list[] = {const_cast<char*>(utf8Title.c_str())};
    XTextProperty text{};
    // Latin-1 titles stay plain strings; anything else becomes compound text,
    // the encoding the old property is defined with.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) == Success) {
        XSetWMName(display, xwindow, &text);
        // The converted value is allocated by Xlib, so it is released with XFree.
        XFree(text.value);
    } else {
        // Reached when the conversion returns an error or a count of characters it could not
        // convert.
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, xwindow, XA_WM_NAME, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8Title.data()), int(utf8Title.size()));
    }
    XFlush(display);
#else
    (void)window;
    (void)utf8Title;
#endif
}

} // namespace vv
