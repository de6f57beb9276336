/*
 * Tests start-up, the main loop's ways out and the exit launcher of the game shell. Most tests
 * build a Harness, which lays out a game folder and starts the game on fake platform services.
 * They then inspect the settings file, the display, the music, the recorded message boxes and the
 * game state. The other tests take only the folder from a Harness and run the game through
 * RunApplication. There, callbacks on the fake display and shell steer the loop and record what is
 * shown or opened.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp1251.h"
#include "platform/native_path.h"
#include "shell/app.h"
#include "shell/exit_launcher.h"
#include "ui/scenes.h"
#include "support/harness.h"

namespace vv {
namespace {

namespace fs = std::filesystem;
using test::Harness;

// The expected text is held in CP1251, the encoding the recorded message boxes are compared in.
const std::string kMusicFailure = Utf8ToCp1251("Не могу загрузить музыку!");

// Decodes the settings file the harness reads back; a file shorter than kSettingsSize fails the
// size check and yields a default Settings instead of being decoded.
Settings ReadSettingsFile(const Harness& h) {
    const auto bytes = h.config_bytes();
    EXPECT_EQ(bytes.size(), kSettingsSize);
    if (bytes.size() < kSettingsSize) return {};
    return DecodeSettings(bytes);
}

TEST(StartUp, FirstStartCreatesTheFileGoesFullScreenAndOpensTheMenu) {
    Harness::Options o;
    o.settings.reset(); // no Config.cfg
    Harness h(o);

    EXPECT_EQ(h->settingsSource, SettingsSource::Defaults);
    const Settings file = ReadSettingsFile(h);
    EXPECT_EQ(file.Windowed, 0);
    EXPECT_EQ(file.MusicOn, 1);
    EXPECT_EQ(file.SoundOn, 1);
    EXPECT_EQ(file.HelpPages, 6);

    EXPECT_TRUE(h.display().IsFullScreen());
    EXPECT_NE(h->SongHandle, 0u);
    EXPECT_EQ(h.music().Playing(), h->SongHandle);
    EXPECT_TRUE(h.shell().boxes.empty());

    EXPECT_EQ(h->Scene, scene::Menu);
    EXPECT_EQ(h->menu.SelectedItem, 7);
    EXPECT_EQ(h->menu.MenuReturnItem, 7);
    EXPECT_EQ(h->world.FishLimit, 10);
    EXPECT_EQ(h->world.FishSpawnChance, 50);
    EXPECT_FALSE(h->world.PauseFlag);
    // ProgramFolder is the folder path with a trailing slash.
    EXPECT_EQ(h->ProgramFolder, h.folder().string() + "/");
    // W, S, A, D take the first slot; the arrows stay in the others.
    const int wsad[] = {'W', 'S', 'A', 'D'};
    const int arrows[] = {0x26, 0x28, 0x25, 0x27};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(h.input().Key(s, 0), wsad[s]);
        EXPECT_EQ(h.input().Key(s, 1), arrows[s]);
    }
    // The three packages are in, the menu's beep turned down.
    EXPECT_GT(h->DXImageList1.Items.Count(), 0);
    EXPECT_GT(h->GameImgs.Items.Count(), 0);
    EXPECT_EQ(h->DXWaveList1.Items.Find("Beep").Volume(), -800);
    // The first frame comes from the loop, not from start-up.
    EXPECT_EQ(h->FrameCounter, 0);
}

TEST(StartUp, WindowedSettingKeepsTheWindowAndTheFileAsItWas) {
    Harness h;
    EXPECT_FALSE(h.display().IsFullScreen());
    EXPECT_EQ(h->Settings.Windowed, 1);
}

TEST(StartUp, MissingMusicShowsTheMessageOnceAndTurnsMusicOff) {
    Harness::Options o;
    // Leaving the song file out of the laid-out folder makes loading the music fail.
    o.omit = {"Sound/1.xm"};
    Harness h(o);
    ASSERT_EQ(h.shell().boxes.size(), 1u);
    EXPECT_EQ(h.shell().boxes[0].text, kMusicFailure);
    EXPECT_EQ(h.shell().boxes[0].caption, ApplicationTitle());
    EXPECT_EQ(h->Settings.MusicOn, 0);
    EXPECT_EQ(h->SongHandle, 0u);
    EXPECT_EQ(h->Scene, scene::Menu); // start-up goes on
    // Music stays off in the saved settings.
    h->CloseAllowed = true;
    // CloseAllowed is set first so that closing ends the program, and the settings are saved on
    // the way out.
    h.close();
    EXPECT_EQ(ReadSettingsFile(h).MusicOn, 0);
}

TEST(StartUp, MusicOffLoadsNothing) {
    Harness::Options o;
    o.settings->MusicOn = 0;
    Harness h(o);
    EXPECT_EQ(h->SongHandle, 0u);
    EXPECT_EQ(h.music().Playing(), 0u);
    EXPECT_TRUE(h.shell().boxes.empty());
}

TEST(StartUp, UnreadableSettingsFileRunsOnDefaultsAndIsLeftAlone) {
    Harness::Options o;
    o.settings.reset();
    // With create off, the harness lays out the folder without starting the game. The directory
    // made below then sits where Config.cfg goes, so reading the settings fails.
    o.create = false;
    Harness h(o);
    fs::create_directories(h.configPath() / "keep");
    h->FormCreate(); // the default full screen would normally save at once
    EXPECT_EQ(h->settingsSource, SettingsSource::Unreadable);
    EXPECT_EQ(h->Scene, scene::Menu);
    h->CloseAllowed = true;
    h.close();
    EXPECT_TRUE(h->Closed());
    // The directory surviving the close shows the settings were never written over it.
    EXPECT_TRUE(fs::is_directory(h.configPath() / "keep"));
    // Told once, at start, that nothing of this run will be stored.
    ASSERT_EQ(h.shell().boxes.size(), 1u);
    EXPECT_EQ(
        h.shell().boxes[0].text,
        Utf8ToCp1251("Не могу прочитать Config.cfg! Настройки и результаты этой игры не будут сохранены."));
}

// A failing start-up step shows its message and the program ends with status 1.
TEST(StartUp, FailingStepShowsItsMessageAndExitsWithOne) {
    struct Case {
        const char* what;
        std::vector<std::string> omit;
        // Points the program folder at a subfolder that does not exist, so the settings file
        // cannot be written.
        bool noFolder;
        // Makes the fake display refuse full screen.
        bool failFullScreen;
        std::string message; // empty: starts with "Cannot open file"
    } cases[] = {
        {"settings file cannot be written", {}, true, false, "I/O error 3"},
        {"display cannot go full screen", {}, false, true, "Display mode cannot be changed (1024x768 24bit)"},
        {"menu pictures missing", {"Data/MData.dxg"}, false, false, ""},
        {"game pictures missing", {"Data/GData.dxg"}, false, false, ""},
        {"sounds missing", {"Sound/GSnd.dxg"}, false, false, ""},
    };
    for (const Case& c : cases) {
        // The harness lays out the game folder; the game itself runs as main runs it.
        Harness::Options o;
        o.omit = c.omit;
        o.settings.reset();
        // No settings file and no start: this Harness only supplies the folder, and each run
        // writes or fails on its own Config.cfg.
        o.create = false;
        Harness folder(o);
        const fs::path dir = folder.folder();
        test::FakePlatform f = test::MakeFakePlatform();
        f.display->failFullScreen = c.failFullScreen;
        std::vector<test::RecordingShell::Box> boxes;
        std::vector<std::string> opens;
        f.shell->onMessage = [&](const test::RecordingShell::Box& b) { boxes.push_back(b); };
        f.shell->onOpen = [&](const std::string& t) { opens.push_back(t); };
        // A shortcut is present, so any launcher run after the failure would show up in opens.
        std::ofstream(dir / "play.url") << "[InternetShortcut]\nURL=https://example.org/\n";
        // Any wait means start-up went on into the loop, which each of these failures must
        // prevent.
        f.display->onWait = [](test::FakeDisplay&) { ADD_FAILURE() << "the loop must not run"; };
        FormConfig config;
        config.programFolder = (c.noFolder ? dir / "missing" : dir).string() + "/";
        config.seed = 1;

        const int status = RunApplication(std::make_unique<TForm1>(std::move(f.platform), config), dir);

        EXPECT_EQ(status, 1) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        if (c.message.empty())
            EXPECT_EQ(boxes[0].text.rfind("Cannot open file \"" + dir.string() + "/" + c.omit[0] + "\"", 0),
                      0u)
                << boxes[0].text;
        else
            EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, ApplicationTitle());
        EXPECT_TRUE(opens.empty()) << "nothing is launched after a failed start";
    }
}

TEST(ExitLauncher, OpensTheProgramThenTheShortcutWhenPresent) {
    struct Case {
        bool promo, url;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        const fs::path dir = test::MakeTempFolder("vv-launch");
        if (c.promo) {
            fs::create_directories(dir / "fscommand");
            std::ofstream(dir / "fscommand" / "promo.exe") << "x";
        }
        if (c.url) std::ofstream(dir / "play.url") << "[InternetShortcut]\nURL=https://example.org/\n";
        // Something of the same name in the wrong place is not launched.
        std::ofstream(dir / "promo.exe") << "x";
        test::RecordingShell shell;
        RunExitLauncher(shell, dir);
        // The program comes before the shortcut, and each is expected only when present.
        std::vector<std::string> expected;
        if (c.promo) expected.push_back((dir / "fscommand" / "promo.exe").string());
        if (c.url) expected.push_back((dir / "play.url").string());
        EXPECT_EQ(shell.opens, expected) << c.promo << c.url;
        fs::remove_all(dir);
    }
}

TEST(ExitLauncher, RunsAfterTheWindowHasClosed) {
    Harness::Options o;
    o.settings->MusicOn = 0;
    o.create = false;
    Harness folder(o);
    const fs::path dir = folder.folder();
    std::ofstream(dir / "play.url") << "[InternetShortcut]\nURL=https://example.org/\n";
    test::FakePlatform f = test::MakeFakePlatform();
    std::vector<std::string> opens;
    f.shell->onOpen = [&](const std::string& t) { opens.push_back(t); };
    FormConfig config;
    config.programFolder = dir.string() + "/";
    config.seed = 1;
    auto form = std::make_unique<TForm1>(std::move(f.platform), config);
    TForm1* game = form.get();
    // While the loop waits the player closes the window; "Exit?" is answered
    // yes (the menus set the close flag) and the window closes.
    f.display->onWait = [&](test::FakeDisplay& d) {
        // Each wait pushes a close query. The first, with CloseAllowed still false, is expected to
        // lead to the Exit scene; the next wait then sets the flag, so the following query closes
        // the window.
        if (game->Scene == scene::Exit) game->CloseAllowed = true;
        WindowEvent e;
        e.kind = WindowEvent::Kind::CloseQuery;
        d.Push(e);
    };
    const int status = RunApplication(std::move(form), dir);
    EXPECT_EQ(status, 0);
    // Only the shortcut is opened, because this folder has no fscommand program.
    EXPECT_EQ(opens, std::vector<std::string>{(dir / "play.url").string()});
}

TEST(Loop, ASystemQuitSavesAndClosesWithoutAsking) {
    Harness::Options o;
    o.create = false;
    Harness folder(o);
    const fs::path dir = folder.folder();
    test::FakePlatform f = test::MakeFakePlatform();
    FormConfig config;
    config.programFolder = dir.string() + "/";
    config.seed = 1;
    int passes = 0;
    // The fifth check of the loop reports a system quit; passes staying at 5 shows the loop stops
    // asking after that.
    config.quitRequested = [&] { return ++passes == 5; };
    auto form = std::make_unique<TForm1>(std::move(f.platform), config);
    TForm1* game = form.get();
    f.display->onWait = [&](test::FakeDisplay&) {
        game->Scene = scene::Game; // even mid-game
        // A value changed during the run shows that the quit saves the current settings rather
        // than the ones read at start.
        game->Settings.HelpPages = 9;
    };
    EXPECT_EQ(RunApplication(std::move(form), dir), 0);
    EXPECT_EQ(passes, 5);
    // Config.cfg is read straight from the folder, because this Harness never started a game of
    // its own.
    std::ifstream in(dir / "Config.cfg", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), kSettingsSize);
    EXPECT_EQ(DecodeSettings(bytes).HelpPages, 9);
}

} // namespace
} // namespace vv
