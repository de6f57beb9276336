#pragma once
// How the window shows the back surface. Through a renderer the picture goes
// up as a texture each frame, which is scaled and synchronised with the screen
// for free where there is a graphics processor, but where GL is emulated in
// software the emulation costs several times the frame itself, and a great
// deal of memory. There the window's own surface is far cheaper.

#include <string_view>

namespace vv {

enum class PresentPath {
    Texture,       // a renderer with vertical sync and a streaming texture
    WindowSurface, // the window's own surface, copied 1:1 or scaled by us
};

// True when a GL renderer string (GL_RENDERER) names a software rasteriser.
bool SoftwareGl(std::string_view glRenderer);

// False when the machine plainly has no graphics device a GL driver could
// use, so GL could only be emulated; true when it may have one.
bool MayHaveGraphicsDevice();

// SDL's own framebuffer-acceleration hint, when the user set it, decides:
// "0", "false" or "software" ask for the window surface, anything else for a
// renderer. Null when it is not set.
PresentPath PathFromHint(const char* hint);

} // namespace vv
