#pragma once
// The main window object: the one long-lived owner of every component and all
// game state. Handlers are named after the component and event they serve;
// each group lives in the source file its section below names, and
// docs/SHELL.md maps every file of the shell. What a screen does with the
// player's input is its controller's (menus, lobby, game); the window's
// handlers do what every screen shares and hand it on.

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/dxplay.h"
#include "net/game_message.h"
#include "platform/platform.h"
#include "shell/form_timers.h"
#include "shell/game_controller.h"
#include "shell/internet_links.h"
#include "shell/lobby_controller.h"
#include "shell/menus_controller.h"
#include "sprites/picture_list.h"
#include "sprites/sprite_engine.h"
#include "sprites/wave_list.h"
#include "store/directory_wire.h"
#include "store/internet_settings.h"
#include "store/score_submitter.h"
#include "store/session_announcer.h"
#include "store/settings.h"
#include "ui/hit_boxes.h"
#include "ui/input_state.h"
#include "ui/lobby_state.h"
#include "ui/lobby_text.h"
#include "ui/menu_screens.h"
#include "ui/menu_state.h"
#include "ui/pad_keys.h"
#include "ui/results_table.h"
#include "ui/scene_text.h"
#include "ui/scenes.h"
#include "world/sea_context.h"
#include "world/sea_state.h"

namespace vv {

struct FormConfig {
    // The folder data files are named from; empty means the executable's own.
    std::string programFolder;
    // The folder of Config.cfg, made on start when missing; empty means the
    // program folder.
    std::string settingsFolder;
    // A fixed seed for the random generator; otherwise it is seeded from the clock.
    std::optional<uint32_t> seed;
    // Asked once per loop pass: true when the system wants the program gone
    // (a logout or shutdown). The game then saves and closes without asking.
    std::function<bool()> quitRequested;
    // Called on every pass of a wait for another player's answer (a join
    // waiting for the earliest player). Tests move their clock here.
    std::function<void()> networkWait;
    // Internet play as set here rather than by Internet.cfg: tests keep their
    // games off any service but their own.
    std::optional<InternetSettings> internet;
    // The addresses of this machine offered to the other players of an
    // internet session for links; empty: every interface's but loopback.
    // Tests on one machine offer loopback.
    std::vector<std::string> linkAddresses;
};

class TForm1 : public SeaContext {
  public:
    TForm1(Platform platform, FormConfig config = {});
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;
    ~TForm1() override;

    // ---- life of the window (form.cpp; the icon in window_icon.cpp)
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
    void SetWindowIcon();
    // Loads a module by its game path ("Sound\1.xm") and plays it when music
    // is on; a failed load shows the message (UTF-8) and turns music off.
    void StartMusic(std::string_view gamePath, std::string_view failureUtf8 = "Не могу загрузить музыку!");
    // The options' music switch turned on: the song loaded last plays again,
    // else the menu module is loaded.
    void OptionsMusicOn();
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

    // ---- window input: keys (form_keys.cpp), the pointer, the screen kind,
    // the beep and the leave question's answer (form_mouse.cpp)
    void FormKeyDown(int key, bool shift, bool ctrl, bool alt);
    void FormKeyUp(int key, bool shift, bool ctrl, bool alt);
    void FormKeyPress(uint8_t& ch);
    void DXDraw1Click();
    void DXDraw1MouseDown(int button, int x, int y);
    void DXDraw1MouseMove(int x, int y);
    void DXDraw1MouseUp(int button, int x, int y);
    // Hands the pad's buttons pressed this frame to FormKeyUp, as releases
    // of the keys they stand for (form_pad.cpp).
    void PostPadKeys();
    // Ends a pause the way the pause timer would, fish shown again.
    void ResumeFromPause();
    // "ExitGame?" answered, by key or click.
    void AnswerExitGame(bool yes);
    // "ExitGame?" answered no: back to the game as it is.
    void CancelExitGame();
    // The sea is in play on screen: the game, or in multiplayer also the
    // leave question over it.
    bool SeaOnScreen() const;
    // The menu kind of the current scene, for the input rules.
    Screen CurrentScreen() const;
    // Plays "Beep" when sound is on.
    void Beep();
    // Highlight picture sizes of the screen on show, by item 1..7
    // (menu_highlights.cpp).
    ItemSizes MenuButtonSizes() const;

    // ---- menus (form_menus.cpp)
    void BuildMainMenu();
    // A menu screen that replaces the main menu: its sprites, the item to
    // come back to, the back item selected, the scene.
    void OpenMenuScreen(void (*create)(const MenuCanvas&, MenuState&), int backItem, SceneId scene);
    void BuildOptions();
    void BuildHighScores();
    void BuildHelp();
    void ShowHelpPage(int page);
    // Opens a question scene ("Exit?", "Clear?", "ExitGame?", "EnterIP") with yes selected.
    void AskQuestion(SceneSlot questionScene);
    void RemoveQuestionDialog();
    // Shows exactly the highlight of SelectedItem, by the rules of the screen on show.
    void ShowSelectedHighlight();
    // From a finished game's "Send" question back to the high-score screen.
    void ShowScoreTable();
    // "Send" answered: 1 sends the result first; every answer that goes through
    // stores it in the local table and shows the table.
    void AnswerSend();
    // Sends the finished game's result; true when the server took it.
    bool SubmitScore();

    // ---- the multiplayer lobby (form_lobby.cpp)
    // The game list "MP", from the main menu or the room: lists the sessions
    // on the local network.
    void OpenLobby();
    void LobbyCreate();
    void LobbyJoin();
    void EnterRoom();
    void ToggleReady();
    // Moves the own fish off a colour another player has told, when it is
    // this player's to move; `announce` tells the colour even if it stays.
    void SettleColour(bool announce);
    // True when every player of the session has said ready.
    bool AllPlayersReady() const;
    // The room's round-count item: start editing (host only) or take the count.
    void RoomRoundCount();
    // Lists again where the last listing asked.
    void RelistSessions();
    // The game list's switch: whether a game created from now on is listed
    // on the internet; kept in Internet.cfg at once.
    void ToggleAnnounce();
    // Enter in "EnterIP": lists the sessions at the typed address.
    void ListAtAddress();
    // "Пожалуйста ждите ..." on the back surface, shown at once.
    void ShowWaitNotice();
    // A notice about the session's players, shown for a few seconds.
    void PostNotice(std::string cp1251);
    // Tells a change of host, seen since the last frame.
    void WatchSessionNotices();
    // What the lobby scenes' texts show this frame.
    LobbyTextView LobbyView() const;
    // Sessions in the current listing: the LAN's (or the typed address's),
    // then the internet's.
    int LobbySessionCount() const;
    // Those of them the transport found itself, which come first.
    int LanSessionCount() const;
    // The session on row `row` of the current listing, as listed.
    TDXPlaySession ListedSession(int row) const;

    // ---- internet play (form_internet.cpp)
    // The service's address internet play uses.
    std::string InternetService() const;
    // Keeps the hosted session listed in the service's directory while this
    // player hosts it and the settings ask for it, and withdraws it
    // otherwise; called between frames.
    void KeepListed();

    // ---- a game's start and end (game_session.cpp)
    void StartGame();
    void EndGame();

    // ---- a multiplayer game (game_multiplayer.cpp)
    // The host's start from the room, which its Start item calls (through
    // StartGame): nothing happens while a player is not ready.
    void StartMultiplayerGame();
    // A client's entry into the game its host started, on `StartReply`.
    void JoinRunningGame(uint8_t backgroundVariant);
    // Back to the main menu from wherever the session was, without a word to
    // the others: the session is gone.
    void LeaveLostSession();
    // True in a game's own scenes.
    bool InRunningGame() const;
    // True in the game list or the room: where lobby states mean something.
    bool InRoom() const;

    // ---- the session's events and the game's messages (form_net.cpp)
    // Sets the handlers below on `DXPlay1`.
    void HookTransport();
    void DXPlay1AddPlayer(TCustomDXPlay& play, const TDXPlayPlayer& player);
    void DXPlay1DeletePlayer(TCustomDXPlay& play, const TDXPlayPlayer& player);
    void DXPlay1Message(TCustomDXPlay& play, const TDXPlayPlayer& from, const uint8_t* data,
                        std::size_t size);
    void DXPlay1Close(TCustomDXPlay& play);
    void DXPlay1SessionLost(TCustomDXPlay& play);
    // One message from the player at `sender` in the transport's list:
    // checked, then handed to the lobby's controller or the game's.
    void ReceiveMessage(int sender, std::span<const uint8_t> bytes);
    // Every listed player gets a fish at its index (a joiner makes those of the
    // players already there this way); fish of players gone are dropped, and
    // `LocalIndex` follows the local player.
    void SyncPlayerFish();

    // ---- the player fish as the pointer and the pause reach it
    // (game_world_hooks.cpp)
    // Mouse-steering requests: -1, +1 or 0 (leave as is) per axis.
    void NudgeLocalFish(int dx, int dy);
    void ShowLocalFish();

    // ---- messages
    void SendGameMessage(uint8_t kind, uint8_t argument, int16_t value16, int32_t value32) override {
        net.SendGameMessage(kind, argument, value16, value32);
    }
    void SendPosition(uint16_t x, uint16_t y) override { net.SendPosition(x, y); }

    // ---- the sea world's view of the game (form_sea.cpp)
    SeaState& Sea() override { return world; }
    SceneId SceneOnShow() const override { return Scene.Id(); }
    void SetScene(SceneId scene) override { Scene = scene; }
    bool TimerRunning(SeaTimer timer) const override;
    void SetTimerRunning(SeaTimer timer, bool on) override;
    bool InputHeld(int state) const override;
    bool SoundOn() const override { return Settings.SoundOn != 0; }
    void PlaySound(std::string_view name) override;
    void StopAllSounds() override;
    TDXImageList& GamePictures() override { return GameImgs; }
    TDXImageList& MenuPictures() override { return DXImageList1; }
    int RandomBelow(int n) override { return random.Below(n); }
    uint64_t NowMs() const override { return platform.clock->NowMs(); }
    // Read through the message link, which is the transport itself unless a
    // test records the broadcasts in its place.
    bool SessionOpen() const override { return net.link && net.link->IsOpen(); }
    bool SessionHost() const override { return net.link && net.link->IsHost(); }
    std::string SessionPlayerName(int index) const override;
    void OpenQuestionDialog() override; // form_menus.cpp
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
    // Internet.cfg, read on start.
    InternetSettings Internet;
    SettingsSource settingsSource = SettingsSource::File;
    std::string ProgramFolder;
    std::string SettingsFolder;
    // The scene on show; tests set and read it by name too.
    SceneSlot Scene;
    uint8_t FrameCounter = 0;
    // Sea time the frames fell behind while the machine took the core away
    // (ms), and when the last frame ran.
    uint64_t SeaLagMs = 0;
    uint64_t LastFrameMs = 0;
    uint32_t SongHandle = 0;
    bool CloseAllowed = false;

    SeaState world;
    MenuState menu;
    TextEntryState text;
    HoverState hover;
    LobbyState lobby;
    // The multiplayer results as last built; rebuilt when `TableDirty`.
    ResultsRows results;
    PadKeys padKeys;
    // The held score of the game that ended last: the name entry, the table
    // and the submission read it after the player fish is gone.
    uint32_t FinalScore = HeldScore(0);
    // The online score client (`IdHTTP1`); tests point it at their own server.
    ScoreSubmitter IdHTTP1;
    std::unique_ptr<TDXPlay> DXPlay1;
    MessageOut net;

    FrameTicker DXTimer1;
    FormTimer Timer1;
    FormTimer Timer2;
    FormTimer Timer3;

  private:
    // Steps of start-up and of the frame (frame.cpp; the packages, sounds,
    // menu background and CloseTransport in form_menus.cpp; SpawnInGame in
    // form_sea.cpp).
    void LoadPackages();
    void TuneSounds();
    void CreateMenuBackground();
    void RunSpriteEngine(uint8_t moveCount, bool draw = true);
    void DrawSceneTexts(Canvas& canvas);
    void SpawnInGame();
    void CloseTransport();
    MenuCanvas MenuScreenCanvas() { return {&DXSpriteEngine1.Engine(), DXImageList1.Items}; }

    // The lobby's network steps (form_lobby.cpp).
    void UseTcpIpProvider();
    // Lists the sessions at `hostName` (" ": the local network) and fills the game list.
    void SearchSessions(std::string_view hostName);
    void FillGameTable();
    // Lists where the transport is set to ask; an address that cannot be
    // asked lists nothing and says so.
    void ListAndFill();
    // A join that did not get in: lists again and says why, by what the
    // listing now shows of that session.
    void RefusedJoin(const LobbyState::SessionKey& session);
    void DropSessionFish();
    // Waits for `playerId`'s answer to our lobby question; true when it came.
    bool WaitForLobbyReply(uint32_t playerId);
    // Both true when the player gave up the wait: Escape released, or the
    // window's close asked for (which is asked again once the wait is over).
    bool PumpWhileWaiting();
    // One pass of any wait on the network: the window answered, the wait
    // notice kept up.
    bool WaitPass();
    bool closeRequested_ = false;
    int waitPasses_ = 0;

    // Internet play (form_internet.cpp).
    using InternetListing = std::optional<std::vector<DirectorySession>>;
    // Starts asking the service for its public sessions, on a thread of its own.
    std::future<InternetListing> AskInternet() const;
    // Takes the answer, keeping the game's window answered meanwhile, and
    // keeps the rows the LAN's listing does not already show.
    void TakeInternetListing(std::future<InternetListing>& asked);
    // Joins an internet row: its host is asked first, so the join goes to the
    // session as it is now. False (and the help line says why) when the
    // host's answer shows it cannot be joined.
    bool JoinInternetSession(const DirectorySession& row);
    // Joins the LAN's row `row`, over links when the directory lists that
    // game too. False when the player gave up the wait.
    bool JoinLanSession(int row);
    // Joins a row whose host links its players through the directory: this
    // player links to all of them first. Nothing when the host does not link
    // this way; false when the player gave up the wait.
    std::optional<bool> JoinOverLinks(const DirectorySession& row);
    std::shared_ptr<InternetLinks> NewLinks() const;
    // Creates the session the lobby names, with links to whoever joins it
    // when it is to be announced.
    void OpenHostedSession();
    void RetireAnnouncer();
    void RetireLinks();
    // The internet rows of the current listing, after the LAN's.
    std::vector<DirectorySession> internetSessions_;
    // The entries of games the LAN's listing shows as well.
    std::vector<DirectorySession> lanTwins_;
    std::unique_ptr<SessionAnnouncer> announcer_;
    NetGuid announcedInstance_;
    // The links of the internet session open now, made before it opened:
    // its host's when this player created it and announces it, else its
    // joiner's. A joiner who takes over plays on over them, unlisted: the
    // others are named by places in an entry only the creator holds.
    std::shared_ptr<InternetLinks> links_;
    bool linksJoined_ = false;
    NetGuid linksInstance_;
    // Announcers withdrawing their entries, and links let go of (with a
    // request of theirs maybe under way), which nobody waits for.
    std::vector<std::future<void>> retiring_;

    // What a game reads of the sea world (game_world_hooks.cpp; the other
    // players' side in game_multiplayer.cpp).
    // The local fish's held score while it lives.
    std::optional<uint32_t> LocalFishHeldScore();
    HudView GameHud();
    MultiplayerHud GameMultiplayerHud();
    int SessionPlayerCount() const;

    // Runs one handler; an error it raises is shown and the game goes on.
    void Guarded(const std::function<void()>& handler);

    // The input of each group of screens (form_keys.cpp picks the one for a
    // scene; FormKeyUp and DXDraw1Click hand it Escape, Enter and clicks).
    ScreenController& ControllerOf(SceneId scene);
    MenusController menusController_{*this};
    LobbyController lobbyController_{*this};
    GameController gameController_{*this};

    FormConfig config_;
    bool closed_ = false;
    bool active_ = true;
};

// The application's title: the caption of its message boxes (Windows-1251).
std::string ApplicationTitle();

} // namespace vv
