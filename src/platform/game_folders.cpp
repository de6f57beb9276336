/*
 * Chooses the data and settings folders from the executable's folder, an installed data path
 * relative to it, and a FolderEnvironment that answers questions about variables and writability.
 * Data beside the executable wins, and the installed folder is checked only when that data is
 * missing. Settings move to the per-user data folder for an installed game or an unwritable data
 * folder. MakeFolders creates a folder along with its missing parents.
 */
#include "platform/game_folders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "vodovorot";
// The one file every game folder has; its presence marks where the data is.
constexpr const char* kDataMark = "Data/MData.dxg";

std::string WithSeparator(std::string folder) {
    // An empty folder becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool HasData(const std::string& folder) {
    std::error_code ec;
    // The error_code overload turns any filesystem error into false instead of an exception.
    return fs::is_regular_file(folder + kDataMark, ec);
}

std::optional<std::string> AccountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

} // namespace

FolderEnvironment SystemFolderEnvironment() {
    FolderEnvironment env;
    env.variable = [](const char* name) -> std::optional<std::string> {
        // A variable set to the empty string counts as unset.
        if (const char* value = std::getenv(name); value && *value) return std::string(value);
        if (std::string_view(name) == "HOME") return AccountHome();
        return std::nullopt;
    };
    env.writable = [](const std::string& folder) {
        // AT_EACCESS checks with the effective ids; creating a file needs both write and search
        // permission.
        return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    };
    return env;
}

std::string UserDataFolder(const FolderEnvironment& environment) {
    // A relative XDG_DATA_HOME is invalid and is to be ignored.
    if (auto xdg = environment.variable("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
        return WithSeparator(*xdg) + kFolderName + '/';
    if (auto home = environment.variable("HOME"); home && !home->empty())
        return WithSeparator(*home) + ".local/share/" + kFolderName + '/';
    return {};
}

GameFolders LocateGameFolders(const std::string& executableFolder, const std::string& installedData,
                              const FolderEnvironment& environment) {
    const std::string besideExecutable = WithSeparator(executableFolder);
    GameFolders folders{besideExecutable, besideExecutable};
    bool installed = false;
    if (!HasData(besideExecutable) && !installedData.empty()) {
        const std::string shared =
            WithSeparator((fs::path(besideExecutable) / installedData).lexically_normal().string());
        if (HasData(shared)) {
            folders.data = shared;
            installed = true;
        }
    }
    // Root may write to the system's folders, but an installed game's settings
    // are a player's, never the package's.
    if (installed || !environment.writable(folders.data)) {
        const std::string user = UserDataFolder(environment);
        // When no user folder is known, settings stay with the data.
        if (!user.empty()) folders.settings = user;
    }
    return folders;
}

void MakeFolders(const std::string& folder) {
    fs::path path;
    // Builds the path one part at a time. An absolute path starts with "/", whose mkdir fails with
    // EEXIST and is passed over, and a trailing separator yields an empty part that is skipped.
    // Existing folders keep their modes, and the first other failure stops the walk.
    for (const fs::path& part : fs::path(folder)) {
        if (part.empty()) continue;
        path /= part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

} // namespace vv
