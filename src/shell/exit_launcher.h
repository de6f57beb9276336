#pragma once
// After the window has gone: opens a companion program and a web shortcut
// when they lie in the current directory.

#include <filesystem>

#include "platform/platform.h"

namespace vv {

// Opens "fscommand\promo.exe" first, then "play.url", each only when it
// exists under `currentDir`. Results are not checked.
void RunExitLauncher(Shell& shell, const std::filesystem::path& currentDir);

} // namespace vv
