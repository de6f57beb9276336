// The main routine: creates the main window, runs its loop, then the exit launcher.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/native_path.h"
#include "shell/app.h"

int main() {
    vv::Platform platform;
    try {
        vv::PlatformOptions options;
        options.startWindowed = true;
        platform = vv::MakeSdlPlatform(options, vv::ExecutableFolder());
    } catch (const std::exception& e) {
        // Without a window there is nowhere to show a message box.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::error_code ec;
    const std::filesystem::path currentDir = std::filesystem::current_path(ec);
    return vv::RunApplication(std::make_unique<vv::TForm1>(std::move(platform)), currentDir);
}
