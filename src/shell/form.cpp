// The window's life: start-up in order, the close question and closing,
// system commands, the display mode, the music and the stored settings.

#include "shell/form.h"

#include "platform/cp1251.h"
#include "platform/game_folders.h"
#include "platform/keys.h"
#include "platform/native_path.h"
#include "ui/scenes.h"

namespace vv {

namespace {
constexpr int kSysMaximize = 0xF030; // 61488
constexpr int kSysMinimize = 0xF020; // 61472
} // namespace

std::string ApplicationTitle() {
    return Utf8ToCp1251("Водоворот Мультиплэйер");
}

TForm1::TForm1(Platform p, FormConfig config)
    : platform(std::move(p)), DXImageList1(platform.display.get()), GameImgs(platform.display.get()),
      DXWaveList1(platform.sound.get()), DXSpriteEngine1(this, platform.display.get()),
      DXPlay1(std::make_unique<TDXPlay>()), DXTimer1(*platform.clock, 16), Timer1(*platform.clock, 5000),
      Timer2(*platform.clock, 2000), Timer3(*platform.clock, 2500), config_(std::move(config)) {
    net.link = DXPlay1.get();
    HookTransport();
    DXTimer1.onTimer = [this](int lag) { Guarded([&] { DXTimer1Timer(lag); }); };
    Timer1.onTimer = [this] { Guarded([&] { Timer1Timer(); }); };
    Timer2.onTimer = [this] { Guarded([&] { Timer2Timer(); }); };
    Timer3.onTimer = [this] { Guarded([&] { Timer3Timer(); }); };
}

TForm1::~TForm1() {
    // Sprites go first, while the game they reach through their engine is still whole.
    DXSpriteEngine1.Engine().FreeChildren();
    DXSpriteEngine1.Engine().FreeDead();
}

void TForm1::FormCreate() {
    ProgramFolder = config_.programFolder.empty() ? ExecutableFolder() : config_.programFolder;
    if (ProgramFolder.back() != '/') ProgramFolder += '/';
    SettingsFolder = config_.settingsFolder.empty() ? ProgramFolder : config_.settingsFolder;
    if (SettingsFolder.back() != '/') SettingsFolder += '/';
    if (SettingsFolder != ProgramFolder) MakeFolders(SettingsFolder);

    world.FishLimit = 10;
    world.FishSpawnChance = 50;

    settingsSource = LoadSettings(Settings, SettingsFolder);
    Internet = config_.internet ? *config_.internet : LoadInternetSettings(SettingsFolder);
    // The file stays as it is (it may hold a table the player wants back), so
    // nothing of this run can be stored: say so now, not after a lost record.
    if (settingsSource == SettingsSource::Unreadable)
        ShowMessage(Utf8ToCp1251("Не могу прочитать Config.cfg! Настройки и результаты этой игры не будут "
                                 "сохранены."));
    SetWindowIcon();

    if (Settings.Windowed == 0) ApplyDisplayMode();

    if (Settings.MusicOn) StartMusic("Sound\\1.xm");

    random.Seed(config_.seed ? *config_.seed : uint32_t(platform.clock->NowMs()));

    // Built while the list is still empty, so it holds the 16 fixed colours.
    // It would only matter in an 8-bit display mode; our back surface is
    // always 32-bit, so the display has no palette to take it.
    DXImageList1.MakeColorTable();

    platform.input->SetKey(kUp, 0, 'W');
    platform.input->SetKey(kDown, 0, 'S');
    platform.input->SetKey(kLeft, 0, 'A');
    platform.input->SetKey(kRight, 0, 'D');

    LoadPackages();

    world.PauseFlag = false;

    CreateMenuBackground();

    menu.SelectedItem = main_menu::Network;
    menu.MenuReturnItem = main_menu::Network;

    TuneSounds();

    BuildMainMenu();
}

bool TForm1::Close() {
    if (closed_) return true;
    if (!FormCloseQuery()) return false;
    try {
        FormClose();
    } catch (const std::exception& e) {
        // The player asked to leave; a settings file that cannot be written is
        // reported, but it must not keep the window open for ever.
        ShowError(e);
    }
    closed_ = true;
    return true;
}

bool TForm1::FormCloseQuery() {
    if (CloseAllowed) return true;
    // A network round goes on for the others: the close box asks, or leaves
    // the results, as Escape does, rather than doing nothing at all.
    if (Scene == SceneId::Game && !world.SinglePlayer) {
        FormKeyUp(vk::Escape, false, false, false);
        return false;
    }
    if (Scene == SceneId::Game || Scene == SceneId::ExitGame || Scene == SceneId::EnterName ||
        Scene == SceneId::Send)
        return false;
    // Game over is still the game: its timer would pull the scene back from
    // "Exit?" and its result would be lost. The click that ends it comes first.
    if (Scene == SceneId::Scelet || Scene == SceneId::GameOver2) return false;
    // Already asked: a second dialog would stay behind once this one is answered.
    if (Scene == SceneId::Exit) return false;
    if (Scene == SceneId::Clear || Scene == SceneId::EnterIP) {
        // A question over a sub-screen: clear the question and the screen under it.
        RemoveQuestionDialog();
        RemoveScreenSprites(menu, Scene == SceneId::Clear ? SceneId::HiScores : SceneId::MP);
    }
    if (Scene != SceneId::Menu) BuildMainMenu();
    AskQuestion(SceneId::Exit);
    return false;
}

void TForm1::FormClose() {
    CloseTransport();
    SaveSettings();
}

bool TForm1::WMGetSysCommand(int command) {
    if (command == kSysMaximize) {
        Settings.Windowed = 0;
        ApplyDisplayMode();
        return false;
    }
    if (command == kSysMinimize && Scene == SceneId::Game && world.SinglePlayer) {
        world.PauseFlag = true;
        Timer2.SetEnabled(true);
    }
    return true;
}

void TForm1::FormDeactivate() {
    if (!world.SinglePlayer) return;
    world.PauseFlag = true;
    Timer2.SetEnabled(true);
}

void TForm1::ApplyDisplayMode() {
    DXTimer1.SetEnabled(false);
    try {
        platform.display->SetFullScreen(Settings.Windowed == 0);
        SaveSettings();
    } catch (...) {
        DXTimer1.SetEnabled(true);
        throw;
    }
    DXTimer1.SetEnabled(true);
}

void TForm1::StartMusic(std::string_view gamePath, std::string_view failureUtf8) {
    if (!Settings.MusicOn) return;
    const uint32_t handle = platform.music->SongLoadFromFile(ProgramFolder + NativePath(gamePath));
    if (handle == 0) {
        ShowMessage(Utf8ToCp1251(failureUtf8));
        Settings.MusicOn = 0;
        return;
    }
    SongHandle = handle;
    platform.music->SongPlay(SongHandle);
}

void TForm1::OptionsMusicOn() {
    Settings.MusicOn = 1;
    if (SongHandle != 0)
        platform.music->SongPlay(SongHandle);
    else
        StartMusic("Sound\\1.xm", "Не могу загрузить музыку"); // this switch's own text has no "!"
}

void TForm1::SaveSettings() {
    // A file that exists but could not be read is not ours to replace this
    // run: the game goes on with the defaults in memory.
    if (settingsSource == SettingsSource::Unreadable) return;
    ::vv::SaveSettings(Settings, SettingsFolder);
}

void TForm1::InsertHighScore(std::string_view name, uint32_t heldScore) {
    ::vv::InsertHighScore(Settings, name, heldScore);
    SaveSettings();
}

void TForm1::ShowError(const std::exception& error) {
    ShowMessage(error.what());
}

void TForm1::ShowMessage(std::string_view cp1251Text) {
    platform.shell->MessageBox(cp1251Text, ApplicationTitle());
}

} // namespace vv
