#pragma once
// A game instance made for tests: the real platform on SDL's dummy drivers,
// but on a virtual clock, with a seeded random generator, a shell that
// records what it is asked, and its own temp game folder (Config.cfg lives
// there; the built game's data is linked in). Feed it window events, run
// frames and timers, read its state and its back surface.
//
// Tests that must make the machine fail (a display that cannot go full
// screen, a window in the background) ask for the fake display instead.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/form.h"
#include "support/fake_platform.h"

namespace vv::test {

// Settings for a test game: the defaults, but in a window.
Settings WindowedDefaults();

class Harness {
  public:
    struct Options {
        uint32_t seed = 1;
        // Written as Config.cfg before start-up; none means a first start.
        std::optional<Settings> settings = WindowedDefaults();
        // Raw Config.cfg bytes, used instead of `settings` when set.
        std::optional<std::vector<uint8_t>> configBytes;
        // Where Config.cfg lives, as an installed game keeps it apart from its
        // data; empty means the game's temp folder. The game makes it when missing.
        std::string settingsFolder;
        // Links the built game's Data/, Sound/ and Fonts/ files into the temp folder.
        bool linkGameData = true;
        // Game files (as "Sound/1.xm") left out of the link.
        std::vector<std::string> omit;
        // Runs FormCreate in the constructor.
        bool create = true;
        // Every piece of the machine faked (support/fake_platform.h), so a
        // test can make the display fail or lose the front.
        bool fakePlatform = false;
        // Run on every pass of the game's wait for another player's answer.
        std::function<void()> networkWait;
        // The real platform reads SDL's game pads (a test plugs in virtual ones).
        bool pads = false;
        // Internet play in place of Internet.cfg: off, so a test game never
        // asks a service the test did not start. None: the file decides.
        std::optional<InternetSettings> internet =
            InternetSettings{.list = false, .announce = false, .service = {}};
        // An internet session's links are offered on loopback, the one
        // network a test may count on.
        std::vector<std::string> linkAddresses{"127.0.0.1"};
    };

    Harness() : Harness(Options{}) {}
    explicit Harness(Options options);
    ~Harness();

    TForm1& form() { return *form_; }
    TForm1* operator->() { return form_.get(); }
    Display& display() { return *form_->platform.display; }
    Input& input() { return *form_->platform.input; }
    Music& music() { return *form_->platform.music; }
    RecordingShell& shell() { return *shell_; }
    // The fake display of a harness made with `fakePlatform`; throws otherwise.
    FakeDisplay& fake();
    VirtualClock& clock() { return *clock_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path configPath() const { return settingsFolder_ / "Config.cfg"; }

    // Window events, delivered through the window's event queue.
    void key_down(int vk, bool shift = false, bool ctrl = false, bool alt = false);
    void key_up(int vk, bool shift = false, bool ctrl = false, bool alt = false);
    void text(uint8_t cp1251Char);
    // Text as the system's text input hands it over (UTF-8), turned into
    // typed characters the way the window does.
    void type(std::string_view utf8);
    void mouse_move(int x, int y);
    void click(int x, int y);
    void close();
    void send(WindowEvent event);
    // Queues a window event without handling it: the game finds it the next
    // time it looks at its window (a test posts into a wait this way).
    void post(WindowEvent event) { post_(event); }

    // Runs n frames, 16 ms of clock apart, with whatever interval timers fall due.
    void frames(int n);
    // Moves the clock on by `ms` in frame-sized steps, running the interval
    // timers and frames as the main loop would.
    void advance(uint64_t ms);

    // The back surface's pixel at (x, y) as 0xRRGGBB.
    uint32_t pixel(int x, int y);
    // Writes the back surface as a PNG file; throws on failure.
    void save_png(const std::filesystem::path& file);

    std::vector<uint8_t> config_bytes() const;

  private:
    std::filesystem::path folder_;
    std::filesystem::path settingsFolder_;
    VirtualClock* clock_ = nullptr;
    FakeDisplay* fake_ = nullptr;
    RecordingShell* shell_ = nullptr;
    std::function<void(const WindowEvent&)> post_;
    std::unique_ptr<TForm1> form_;
};

// Writes an SDL surface as a PNG file (libpng); throws on failure.
void SaveSurfacePng(SDL_Surface* surface, const std::filesystem::path& file);

// A UDP port the system picked as free just now.
uint16_t FreeUdpPort();

// A fresh empty folder under the system temp directory, removed by its owner.
std::filesystem::path MakeTempFolder(const std::string& prefix);

} // namespace vv::test
