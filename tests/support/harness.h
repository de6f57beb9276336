#pragma once
// A game instance made for tests: headless, on a virtual clock, with a seeded
// random generator, a shell that records what it is asked, and its own temp
// game folder (Config.cfg lives there; the built game data is linked in when
// present). Feed it window events, run frames and timers, read its state and
// its back surface.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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
        // Links the built game's Data/, Sound/ and Fonts/ files into the temp folder.
        bool linkGameData = true;
        // Game files (as "Sound/1.xm") left out of the link.
        std::vector<std::string> omit;
        // Places stand-in music modules when the built game has none (and
        // they are not omitted).
        bool musicFiles = true;
        // Runs FormCreate in the constructor.
        bool create = true;
    };

    Harness() : Harness(Options{}) {}
    explicit Harness(Options options);
    ~Harness();

    TForm1& form() { return *form_; }
    TForm1* operator->() { return form_.get(); }
    FakeDisplay& display() { return *display_; }
    FakeInput& input() { return *input_; }
    FakeMusic& music() { return *music_; }
    RecordingShell& shell() { return *shell_; }
    VirtualClock& clock() { return *clock_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path configPath() const { return folder_ / "Config.cfg"; }

    // Window events, delivered through the window's event queue.
    void key_down(int vk, bool shift = false, bool ctrl = false, bool alt = false);
    void key_up(int vk, bool shift = false, bool ctrl = false, bool alt = false);
    void text(uint8_t cp1251Char);
    void mouse_move(int x, int y);
    void click(int x, int y);
    void close();
    void send(WindowEvent event);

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
    VirtualClock* clock_ = nullptr;
    FakeDisplay* display_ = nullptr;
    FakeInput* input_ = nullptr;
    FakeMusic* music_ = nullptr;
    RecordingShell* shell_ = nullptr;
    std::unique_ptr<TForm1> form_;
};

// Writes an SDL surface as a PNG file (libpng); throws on failure.
void SaveSurfacePng(SDL_Surface* surface, const std::filesystem::path& file);

// A fresh empty folder under the system temp directory, removed by its owner.
std::filesystem::path MakeTempFolder(const std::string& prefix);

} // namespace vv::test
