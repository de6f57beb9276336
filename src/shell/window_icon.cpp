// The window's icon, from the picture that lies beside the program.

#include <SDL.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "shell/form.h"
#include "sprites/errors.h"
#include "sprites/image_files.h"

namespace vv {

// The icon is a nicety: a missing or damaged file leaves the desktop's default.
void TForm1::SetWindowIcon() {
    std::ifstream in(ProgramFolder + "Icon.png", std::ios::binary);
    if (!in) return;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr uint32_t kClear = 0xFF00FF; // no pixel of the icon is pure magenta
    Picture icon;
    try {
        icon = DecodePng(bytes, kClear);
    } catch (const EPackageError&) {
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) return;
    SDL_SetColorKey(surface, SDL_TRUE, kClear);
    platform.display->SetIcon(surface);
    SDL_FreeSurface(surface);
}

} // namespace vv
