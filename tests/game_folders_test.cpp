/*
 * Checks how the game picks its data and settings folders. LocateGameFolders runs over a real
 * temporary layout marked with data files, while a fake environment supplies variables and one
 * fixed answer for every writability question. The real SystemFolderEnvironment probe is checked
 * in a child process that gives up root, and MakeFolders is checked for owner-only permissions and
 * repeat calls. A harness run then shows an installed game starting from defaults and saving
 * settings and results in the player's folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/game_folders.h"
#include "store/settings.h"
#include "support/harness.h"

namespace vv {
namespace {

namespace fs = std::filesystem;

// Resolved from the executable's games/ folder, this reaches the prefix's share/games/vodovorot,
// the folder installedFolder() names.
constexpr const char* kInstalledData = "../share/games/vodovorot";

// The map is copied into the lambda, so the environment outlives the caller's map. writable gives
// the same answer for every path.
FolderEnvironment FakeEnvironment(std::map<std::string, std::string> variables, bool writable) {
    FolderEnvironment env;
    env.variable = [variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    env.writable = [writable](const std::string&) { return writable; };
    return env;
}

void PutDataMark(const fs::path& folder) {
    fs::create_directories(folder / "Data");
    // A one-byte Data/MData.dxg is what marks a folder as holding data in these cases.
    std::ofstream(folder / "Data" / "MData.dxg") << "x";
}

// A prefix with the executable in games/ and, as the case asks, data beside
// it and in the installed place.
class FolderLayout : public ::testing::Test {
  protected:
    void SetUp() override { root_ = test::MakeTempFolder("vv-folders"); }
    void TearDown() override { fs::remove_all(root_); }

    // Both folders end in a separator, and the results are compared as strings, so the trailing
    // slash matters.
    std::string executableFolder() const { return (root_ / "games").string() + "/"; }
    std::string installedFolder() const { return (root_ / "share/games/vodovorot").string() + "/"; }
    void lay(bool beside, bool installed) {
        fs::create_directories(root_ / "games");
        if (beside) PutDataMark(root_ / "games");
        if (installed) PutDataMark(root_ / "share/games/vodovorot");
    }

    fs::path root_;
};

TEST_F(FolderLayout, DataAndSettingsFolders) {
    enum Data { Beside, Installed };
    // A marker for the executable folder, whose real path is only known once SetUp has made the
    // temporary root.
    const std::string beside = "<beside>";
    struct Case {
        const char* name;
        bool dataBeside, dataInstalled, writable;
        std::map<std::string, std::string> variables;
        Data data;
        std::string settings;
    } cases[] = {
        {"a writable game folder keeps its settings", true, false, true, {{"HOME", "/h"}}, Beside, beside},
        {"a copy that is also installed wins", true, true, true, {{"HOME", "/h"}}, Beside, beside},
        {"no data anywhere stays beside the program", false, false, true, {{"HOME", "/h"}}, Beside, beside},
        {"a read-only game folder uses XDG_DATA_HOME",
         true,
         false,
         false,
         {{"HOME", "/h"}, {"XDG_DATA_HOME", "/x/data"}},
         Beside,
         "/x/data/vodovorot/"},
        {"a read-only game folder without XDG_DATA_HOME uses HOME",
         true,
         false,
         false,
         {{"HOME", "/h"}},
         Beside,
         "/h/.local/share/vodovorot/"},
        // Root can write to the system's folders; the settings still are not the package's.
        {"an installed game uses the player's folder even when it could write its own",
         false,
         true,
         true,
         {{"HOME", "/h"}},
         Installed,
         "/h/.local/share/vodovorot/"},
        {"an installed game takes XDG_DATA_HOME with its trailing separator",
         false,
         true,
         false,
         {{"HOME", "/h"}, {"XDG_DATA_HOME", "/x/"}},
         Installed,
         "/x/vodovorot/"},
        {"a relative XDG_DATA_HOME is ignored",
         false,
         true,
         false,
         {{"HOME", "/h/"}, {"XDG_DATA_HOME", "rel/data"}},
         Installed,
         "/h/.local/share/vodovorot/"},
        {"an empty XDG_DATA_HOME is ignored",
         false,
         true,
         false,
         {{"HOME", "/h"}, {"XDG_DATA_HOME", ""}},
         Installed,
         "/h/.local/share/vodovorot/"},
        // Nowhere better to go: the first save reports the folder it could not write.
        {"a read-only folder with no home keeps its place", true, false, false, {}, Beside, beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rebuilds the layout from an empty root, so no case sees another's data marks.
        fs::remove_all(root_);
        fs::create_directories(root_);
        lay(c.dataBeside, c.dataInstalled);
        const GameFolders got =
            LocateGameFolders(executableFolder(), kInstalledData, FakeEnvironment(c.variables, c.writable));
        EXPECT_EQ(got.data, c.data == Beside ? executableFolder() : installedFolder());
        EXPECT_EQ(got.settings, c.settings == beside ? executableFolder() : c.settings);
    }
}

// The real probe, asked by a process that is not root: root may write to a
// folder whatever its permission bits say, so a root test run gives root up
// in a child first.
TEST(SystemFolderEnvironment, WritableFollowsWhatTheKernelAllows) {
    const fs::path root = test::MakeTempFolder("vv-probe");
    // The root is 0755 and "shut" is 0555, so only the owner's write bit differs between "open"
    // and "shut".
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(root / "open");
    fs::create_directories(root / "shut");
    fs::permissions(root / "open", fs::perms::all);
    fs::permissions(root / "shut", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    // The parent checks only the temporary root, which its own user made.
    EXPECT_TRUE(SystemFolderEnvironment().writable(root.string()));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // When running as root the child switches to an unprivileged id. The group goes first,
        // because after setuid the process may no longer change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const FolderEnvironment env = SystemFolderEnvironment();
        if (!env.writable((root / "open").string())) _exit(4);
        if (env.writable((root / "shut").string())) _exit(5);
        if (env.writable((root / "missing").string())) _exit(6);
        // _exit ends the child without running the test framework's exit handlers; each code names
        // one failed check in the parent's message.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The folder is removed before the assertions, so it goes even when they fail.
    fs::remove_all(root);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: root could not be given up, 4: an open folder was refused, "
                                         "5: a read-only folder was taken, 6: a missing folder was taken";
}

TEST(SystemFolderEnvironment, MakeFoldersMakesTheMissingPartsPrivate) {
    const fs::path root = test::MakeTempFolder("vv-make");
    const std::string folder = (root / ".local/share/vodovorot").string() + "/";
    MakeFolders(folder);
    MakeFolders(folder); // again: nothing to do, nothing fails
    for (const fs::path& made : {root / ".local", root / ".local/share", root / ".local/share/vodovorot"}) {
        ASSERT_TRUE(fs::is_directory(made)) << made;
        // Each created level must have exactly the owner's read, write and search bits (0700).
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::mask, fs::perms::owner_all) << made;
    }
    fs::remove_all(root);
}

// An installed game's first start: no folder of the player's yet, the game
// makes it and begins with the default record there; its saves and its table
// of results go there too, and nothing is written beside its data.
TEST(InstalledGame, SettingsAndResultsLiveInThePlayersFolder) {
    const fs::path home = test::MakeTempFolder("vv-home");
    // With only HOME set, the player's folder is HOME/.local/share/vodovorot/.
    const std::string folder = UserDataFolder(FakeEnvironment({{"HOME", home.string()}}, false));
    ASSERT_EQ(folder, home.string() + "/.local/share/vodovorot/");

    test::Harness::Options o;
    // No preset settings, so the game must look for them in settingsFolder, where nothing exists
    // yet.
    o.settings.reset();
    o.settingsFolder = folder;
    {
        test::Harness game(o);
        EXPECT_EQ(game->settingsSource, SettingsSource::Defaults);
        // The settings image the game holds must equal the encoding of the defaults.
        EXPECT_EQ(game.config_bytes(), [] {
            const auto image = EncodeSettings(DefaultSettings());
            return std::vector<uint8_t>(image.begin(), image.end());
        }());
        EXPECT_TRUE(game.shell().boxes.empty());

        game->InsertHighScore("Petya", HeldScore(5000));
        game->Settings.SoundOn = 0;
        // Closing saves the changed sound setting and the new high score. The check then confirms
        // no settings file appeared in the harness's own folder.
        game->FormClose();
        EXPECT_FALSE(fs::exists(game.folder() / kSettingsFileName));
    }
    // Read after the harness scope has ended.
    std::ifstream in(folder + kSettingsFileName, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The saved file must be exactly one settings image long.
    ASSERT_EQ(bytes.size(), kSettingsSize);
    const Settings saved = DecodeSettings(bytes);
    EXPECT_EQ(saved.SoundOn, 0);
    EXPECT_EQ(saved.HighScores[0].Name.View(), "Petya");
    // PlainScore reverses HeldScore, giving back the 5000 that was inserted.
    EXPECT_EQ(PlainScore(saved.HighScores[0].Score), 5000u);

    // The next start reads the player's file back.
    o.settingsFolder = folder;
    test::Harness again(o);
    // The second start must report the file as its source and carry the saved sound setting.
    EXPECT_EQ(again->settingsSource, SettingsSource::File);
    EXPECT_EQ(again->Settings.SoundOn, 0);
    fs::remove_all(home);
}

} // namespace
} // namespace vv
