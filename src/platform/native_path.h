#pragma once
// The game names its files the way its data always has: relative paths with
// "\" between folders ("Sound\1.xm"). These turn them into paths of this
// machine.

#include <string>
#include <string_view>

namespace vv {

// "\" becomes the platform's separator; nothing else changes.
std::string NativePath(std::string_view gamePath);
// The folder of the running executable, with a trailing separator.
std::string ExecutableFolder();

} // namespace vv
