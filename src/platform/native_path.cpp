/*
 * Converts game-style backslash paths to native ones and finds the running executable's folder
 * through /proc/self/exe.
 */
#include "platform/native_path.h"

#include <filesystem>
#include <system_error>

namespace vv {

std::string NativePath(std::string_view gamePath) {
    std::string out(gamePath);
    const char sep = char(std::filesystem::path::preferred_separator);
    for (char& c : out)
        if (c == '\\') c = sep;
    return out;
}

std::string ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to the working folder; if that fails too, the empty result becomes "/".
    std::filesystem::path folder = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    std::string s = folder.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

} // namespace vv
