/*
 * Decides how the picture reaches the screen. SoftwareGl spots a software rasteriser in a GL
 * renderer string, MayHaveGraphicsDevice looks for a device a GL driver could use, and
 * PathFromHint reads the user's explicit choice.
 */
#include "platform/present_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace vv {

bool SoftwareGl(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Matching is by substring on the lowered text, so "LLVMpipe" in any case, with anything
    // around it, counts as software.
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                                  "lavapipe", "basic render", "gdi generic"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

bool MayHaveGraphicsDevice() {
#ifdef __linux__
    // Kernel graphics drivers show up here; the proprietary one has nodes of its own.
    std::error_code ec;
    // The error_code overload does not throw; a node that cannot be checked counts as absent.
    return std::filesystem::exists("/dev/dri", ec) || std::filesystem::exists("/dev/nvidia0", ec) ||
           std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return true;
#endif
}

PresentPath PathFromHint(const char* hint) {
    // A null hint becomes empty and, like any unlisted value, picks Texture; "FALSE" lowers to
    // "false" and picks WindowSurface.
    const std::string h = hint ? hint : "";
    std::string lower(h);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "0" || lower == "false" || lower == "software" ? PresentPath::WindowSurface
                                                                   : PresentPath::Texture;
}

} // namespace vv
