// After the window has gone: the companion program and the web shortcut.

#include "shell/exit_launcher.h"

#include <system_error>

#include "platform/native_path.h"

namespace vv {

void RunExitLauncher(Shell& shell, const std::filesystem::path& currentDir) {
    // The shortcut's link is read by the shell from its URL= line; the old
    // target="_blank" parameter has no meaning outside a browser's own shell.
    for (const char* name : {"fscommand\\promo.exe", "play.url"}) {
        const std::filesystem::path file = currentDir / NativePath(name);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) shell.Open(file.string());
    }
}

} // namespace vv
