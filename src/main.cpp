// The main routine: creates the main window, runs its loop, then the exit launcher.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/game_folders.h"
#include "platform/native_path.h"
#include "shell/app.h"

int main() {
    // A logout or shutdown ends the game the orderly way: the signals are held
    // back here (for every thread started later too) and the main loop picks
    // them up between frames, saves the settings and closes.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGTERM);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    const vv::GameFolders folders =
        vv::LocateGameFolders(vv::ExecutableFolder(), VV_INSTALLED_DATA, vv::SystemFolderEnvironment());
    vv::Platform platform;
    try {
        vv::PlatformOptions options;
        options.startWindowed = true;
        platform = vv::MakeSdlPlatform(options, folders.data);
    } catch (const std::exception& e) {
        // Without a window there is nowhere to show a message box.
        std::fprintf(stderr, "%s\n", e.what());
        vv::EndSdlProcess();
        return 1;
    }

    vv::FormConfig config;
    config.programFolder = folders.data;
    config.settingsFolder = folders.settings;
    config.quitRequested = [quitSignals] {
        const timespec now{};
        return sigtimedwait(&quitSignals, nullptr, &now) > 0;
    };
    std::error_code ec;
    const std::filesystem::path currentDir = std::filesystem::current_path(ec);
    const int status =
        vv::RunApplication(std::make_unique<vv::TForm1>(std::move(platform), config), currentDir);
    vv::EndSdlProcess();
    return status;
}
