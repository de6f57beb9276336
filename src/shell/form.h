#pragma once
// The main window object: the one long-lived owner of every component and all
// game state. Handlers are named after the component and event they serve;
// each group lives in its own source file (start-up and closing in form.cpp,
// the frame loop in frame.cpp, the interval timers in form_timers.cpp, the
// event loop in loop.cpp, mouse and keys in form_input.cpp).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/dxplay.h"
#include "net/game_message.h"
#include "platform/platform.h"
#include "shell/form_timers.h"
#include "sprites/picture_list.h"
#include "sprites/sprite_engine.h"
#include "sprites/wave_list.h"
#include "store/settings.h"
#include "ui/menu_state.h"
#include "world/sea_context.h"
#include "world/sea_state.h"

namespace vv {

struct FormConfig {
    // The folder data files are named from; empty means the executable's own.
    std::string programFolder;
    // A fixed seed for the random generator; otherwise it is seeded from the clock.
    std::optional<uint32_t> seed;
    // Asked once per loop pass: true when the system wants the program gone
    // (a logout or shutdown). The game then saves and closes without asking.
    std::function<bool()> quitRequested;
};

class TForm1 : public SeaContext {
  public:
    TForm1(Platform platform, FormConfig config = {});
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;
    ~TForm1() override;

    // ---- life of the window (form.cpp)
    // Brings every service up in order and ends on the main menu. Throws the
    // failing step's error; the caller shows it and ends the program.
    void FormCreate();
    // Asks the window to close, as the close box does. True when it closed.
    bool Close();
    bool FormCloseQuery();
    void FormClose();
    // True when the command goes on to the default handling.
    bool WMGetSysCommand(int command);
    void FormDeactivate();
    // Applies `Windowed` to the display and saves the settings.
    void ApplyDisplayMode();
    // Loads a module by its game path ("Sound\1.xm") and plays it when music
    // is on; a failed load shows the message and turns music off.
    void StartMusic(std::string_view gamePath);
    void SaveSettings();
    // Stores a finished game's result and saves.
    void InsertHighScore(std::string_view name, uint32_t heldScore);
    // The application's default error handling: the message in a box.
    void ShowError(const std::exception& error);
    void ShowMessage(std::string_view cp1251Text);

    // ---- frame loop and scenes (frame.cpp)
    void DXTimer1Timer(int lagCount);
    void ShowCursorState(bool show) override;

    // ---- interval timers (form_timers.cpp)
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    // ---- window input (form_input.cpp)
    void FormKeyDown(int key, bool shift, bool ctrl, bool alt);
    void FormKeyUp(int key, bool shift, bool ctrl, bool alt);
    void FormKeyPress(uint8_t& ch);
    void DXDraw1Click();
    void DXDraw1MouseDown(int button, int x, int y);
    void DXDraw1MouseMove(int x, int y);
    void DXDraw1MouseUp(int button, int x, int y);

    // ---- menus (form_menus.cpp)
    void BuildMainMenu();

    // ---- messages
    void SendGameMessage(uint8_t kind, uint8_t argument, int16_t value16, int32_t value32) override {
        net.SendGameMessage(kind, argument, value16, value32);
    }
    void SendPosition(uint16_t x, uint16_t y) override { net.SendPosition(x, y); }

    // ---- the sea world's view of the game (form_sea.cpp)
    SeaState& Sea() override { return world; }
    const std::string& SceneName() const override { return Scene; }
    void SetSceneName(std::string_view scene) override { Scene = scene; }
    bool TimerRunning(SeaTimer timer) const override;
    void SetTimerRunning(SeaTimer timer, bool on) override;
    bool InputHeld(int state) const override;
    bool SoundOn() const override { return Settings.SoundOn != 0; }
    void PlaySound(std::string_view name) override;
    void StopAllSounds() override;
    TDXImageList& GamePictures() override { return GameImgs; }
    TDXImageList& MenuPictures() override { return DXImageList1; }
    int RandomBelow(int n) override { return random.Below(n); }
    // Asked of the link the records go out on: the session transport.
    bool SessionOpen() const override { return net.link && net.link->IsOpen(); }
    bool SessionHost() const override { return net.link && net.link->IsHost(); }
    std::string SessionPlayerName(int index) const override;
    void OpenQuestionDialog() override;
    int NameTextWidth(std::string_view cp1251) override;
    TSprite& SpriteRoot() override { return DXSpriteEngine1.Engine(); }
    // The next level or round, and the end of a multiplayer round.
    void StartLevel();
    void EndRound(uint8_t reason);

    // ---- event loop (loop.cpp)
    // Runs until the window has closed.
    void Run();
    // Hands every waiting window event to its handler.
    void ProcessEvents();
    void HandleWindowEvent(const WindowEvent& event);
    // Runs the interval timers that are due and the frame if it is due.
    // Returns the milliseconds the loop may wait before anything is due.
    uint64_t Idle();
    bool Closed() const { return closed_; }
    bool Active() const { return active_; }

    // ---- components and state
    // The platform comes first and goes last: every component draws or plays through it.
    Platform platform;
    // The picture and sound lists outlive the sprites that show them.
    TDXImageList DXImageList1;
    TDXImageList GameImgs;
    TDXWaveList DXWaveList1;
    TDXSpriteEngine DXSpriteEngine1;
    Random random;
    ::vv::Settings Settings;
    SettingsSource settingsSource = SettingsSource::File;
    std::string ProgramFolder;
    std::string Scene;
    uint8_t FrameCounter = 0;
    uint32_t SongHandle = 0;
    bool CloseAllowed = false;

    SeaState world;
    MenuState menu;
    std::unique_ptr<TDXPlay> DXPlay1;
    MessageOut net;

    FrameTicker DXTimer1;
    FormTimer Timer1;
    FormTimer Timer2;
    FormTimer Timer3;

  private:
    // Hook points the later subsystems fill (frame.cpp, form_menus.cpp).
    void LoadPackages();
    void TuneSounds();
    void CreateMenuBackground();
    void RunSpriteEngine(uint8_t moveCount);
    void DrawSceneTexts(Canvas& canvas);
    void SpawnInGame();
    void CloseTransport();

    // Runs one handler; an error it raises is shown and the game goes on.
    void Guarded(const std::function<void()>& handler);

    FormConfig config_;
    bool closed_ = false;
    bool active_ = true;
};

// The application's title: the caption of its message boxes (Windows-1251).
std::string ApplicationTitle();

} // namespace vv
