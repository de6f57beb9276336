#pragma once
// Where the game reads its data and keeps its settings. A self-contained game
// folder (the build's game/, a copy of it) holds both, as it always has. An
// installed game reads its data from the system's shared folder, which is not
// the player's to write, so each player's settings and table live in their
// own data folder.

#include <functional>
#include <optional>
#include <string>

namespace vv {

// What the folder rule asks of the machine. Tests give their own.
struct FolderEnvironment {
    // An environment variable's value, or nothing when it is not set.
    std::function<std::optional<std::string>(const char* name)> variable;
    // Whether files may be created in the folder by this process.
    std::function<bool(const std::string& folder)> writable;
};

// The process's environment; HOME falls back to the account's home folder,
// and a folder is writable when the kernel would let this process create a
// file there (so a read-only mount counts as unwritable for root too).
FolderEnvironment SystemFolderEnvironment();

struct GameFolders {
    // Data/, Sound/, Fonts/ and Icon.png; ends with a separator.
    std::string data;
    // Config.cfg; ends with a separator.
    std::string settings;
};

// `executableFolder` ends with a separator; `installedData` is where an
// installed game's data lies, relative to the executable's folder. Data found
// beside the executable wins; there Config.cfg stays beside it too unless the
// folder is read-only. Data found only in the installed folder means an
// installed game: settings always go to the player's data folder.
GameFolders LocateGameFolders(const std::string& executableFolder, const std::string& installedData,
                              const FolderEnvironment& environment);

// $XDG_DATA_HOME/vodovorot/, else $HOME/.local/share/vodovorot/; empty when
// neither is known. Ends with a separator.
std::string UserDataFolder(const FolderEnvironment& environment);

// Makes the folder and any missing parents, private to their owner. A folder
// that cannot be made is left for the first save to report.
void MakeFolders(const std::string& folder);

} // namespace vv
