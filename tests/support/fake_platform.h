#pragma once
// Small stand-ins for the machine: a display with a real 32-bit back surface
// and an event queue, an input reader fed by key events, a music player that
// accepts any existing module file, a shell that records what it was asked.

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vv::test {

class RecordingCanvas final : public Canvas {
  public:
    struct Text {
        int x, y;
        std::string text;
    };
    std::vector<Text> texts;

    void SetFont(std::string_view, int, bool) override {}
    void SetFontColor(Rgb) override {}
    void SetBrushClear(bool) override {}
    void TextOut(int x, int y, std::string_view s) override { texts.push_back({x, y, std::string(s)}); }
    int TextWidth(std::string_view s) override { return int(s.size()) * 8; }
    void SetPen(Rgb, int) override {}
    void Rectangle(int, int, int, int) override {}
    void Draw(int, int, SDL_Surface*) override {}
};

class FakeDisplay final : public Display {
  public:
    FakeDisplay();
    ~FakeDisplay() override;

    bool CanDraw() const override { return canDraw; }
    SDL_Surface* Back() override { return back_; }
    Canvas& BackCanvas() override { return canvas; }
    void Flip() override { ++flips; }
    void SetFullScreen(bool full) override;
    bool IsFullScreen() const override { return fullScreen; }
    bool IsForeground() const override { return foreground; }
    void SetIcon(SDL_Surface*) override {}
    bool PollEvent(WindowEvent& event) override;
    void WaitEvent(int ms) override {
        waits.push_back(ms);
        if (onWait) onWait(*this);
    }

    void Push(const WindowEvent& e) { queue.push_back(e); }

    bool canDraw = true;
    bool fullScreen = false;
    bool foreground = true;
    bool failFullScreen = false;
    int flips = 0;
    std::vector<bool> modeSwitches; // every SetFullScreen argument
    std::vector<int> waits;
    std::deque<WindowEvent> queue;
    RecordingCanvas canvas;
    // Runs whenever the loop waits: a test's way to act while the loop runs.
    std::function<void(FakeDisplay&)> onWait;

  private:
    SDL_Surface* back_ = nullptr;
};

class FakeInput final : public Input {
  public:
    FakeInput();
    void Update(bool foreground) override;
    bool State(int state) const override { return state >= 0 && state < kInputStateCount && states_[state]; }
    uint32_t PadButtons() const override { return padRead_; }
    void SetKey(int state, int slot, int virtualKey) override { keys_[state][slot] = virtualKey; }
    int Key(int state, int slot) const override { return keys_[state][slot]; }
    void KeyEvent(int virtualKey, bool down) override;
    void ReleaseAllKeys() override { held_.clear(); }

    int updates = 0;
    // The pad buttons held: read by the next Update while in front.
    uint32_t pad = 0;

  private:
    uint32_t padRead_ = 0;
    int keys_[kInputStateCount][3]{};
    bool states_[kInputStateCount]{};
    std::set<int> held_;
};

class SilentSound final : public SoundDevice {
  public:
    bool Ok() const override { return false; }
    std::unique_ptr<SoundBuffer> CreateBuffer(std::span<const uint8_t>) override { return nullptr; }
};

class FakeMusic final : public Music {
  public:
    uint32_t SongLoadFromFile(const std::string& path) override;
    void SongPlay(uint32_t handle) override { playing_ = handle, plays.push_back(handle); }
    void SongStop(uint32_t handle) override {
        if (playing_ == handle) playing_ = 0;
    }
    uint32_t Playing() const override { return playing_; }

    std::vector<std::string> loads;
    std::vector<uint32_t> plays;

  private:
    uint32_t next_ = 1;
    uint32_t playing_ = 0;
};

class RecordingShell final : public Shell {
  public:
    struct Box {
        std::string text, caption;
    };
    RecordingShell() = default;
    // `post` puts a window event on the game's own queue (for PostKeyUp).
    explicit RecordingShell(std::function<void(const WindowEvent&)> post) : post_(std::move(post)) {}

    void MessageBox(std::string_view text, std::string_view caption) override {
        boxes.push_back({std::string(text), std::string(caption)});
        if (onMessage) onMessage(boxes.back());
    }
    void Open(const std::string& target) override {
        opens.push_back(target);
        if (onOpen) onOpen(target);
    }
    int ShowCursor(bool show) override {
        cursorCalls.push_back(show);
        return show ? ++cursorCounter : --cursorCounter;
    }
    void GetCursorPos(int& x, int& y) override { x = cursorX, y = cursorY; }
    void SetCursorPos(int x, int y) override { cursorX = x, cursorY = y; }
    void PostKeyUp(int virtualKey) override;
    bool CapsLock() const override { return capsLock; }

    std::vector<Box> boxes;
    std::vector<std::string> opens;
    // Seen also by tests that let the shell go with the game that owns it.
    std::function<void(const Box&)> onMessage;
    std::function<void(const std::string&)> onOpen;
    std::vector<bool> cursorCalls;
    int cursorCounter = 0;
    int cursorX = 0, cursorY = 0;
    bool capsLock = false;

  private:
    std::function<void(const WindowEvent&)> post_;
};

// The whole fake machine, with handles on each piece for the test to drive.
struct FakePlatform {
    Platform platform;
    VirtualClock* clock = nullptr;
    FakeDisplay* display = nullptr;
    FakeInput* input = nullptr;
    FakeMusic* music = nullptr;
    RecordingShell* shell = nullptr;
};
FakePlatform MakeFakePlatform();

} // namespace vv::test
