/*
 * Runs one blocking score submission against a given server URL and turns everything it would show
 * the player into a list of text events. GameSide owns the submitter plus a recording display and
 * shell, and all of them write to one shared Events. Submit converts its UTF-8 arguments to CP1251
 * before calling SubmitScoreBlocking. The recorders convert text back to UTF-8, so a test can
 * compare plain strings such as kWaitNotice and kFailureBox.
 */
#pragma once
// The game's side of an online submission with a recording screen and shell:
// what the player would see and hear, in order, as text.

#include <mutex>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/platform.h"
#include "store/score_submitter.h"
#include "store/submit_score.h"

// Its own namespace: the general fakes of tests/support use some of the same names.
namespace vv::test::score_game {

// What the player would see and hear during a submission, in order.
struct Events {
    // The mutex lets Add and Get be called from different threads. Get returns a copy taken under
    // the lock, so later events never change the caller's vector.
    void Add(std::string e) {
        std::lock_guard lock(mutex);
        list.push_back(std::move(e));
    }
    std::vector<std::string> Get() {
        std::lock_guard lock(mutex);
        return list;
    }
    std::mutex mutex;
    std::vector<std::string> list;
};

class RecordingCanvas final : public Canvas {
  public:
    explicit RecordingCanvas(Events& events) : events_(events) {}
    void SetFont(std::string_view, int, bool) override {}
    void SetFontColor(Rgb color) override { color_ = color; }
    void SetBrushClear(bool) override {}
    // Each text draw becomes one event: "text X,Y", then " red " when the last font colour set
    // equals kRed or a single space otherwise, then the text in UTF-8. For example, red text at
    // 330,220 gives the form of kWaitNotice.
    void TextOut(int x, int y, std::string_view cp1251) override {
        events_.Add("text " + std::to_string(x) + "," + std::to_string(y) + (color_ == kRed ? " red " : " ") +
                    Cp1251ToUtf8(cp1251));
    }
    // Every text measures 0 wide, so widths add nothing to the recorded coordinates.
    int TextWidth(std::string_view) override { return 0; }
    void SetPen(Rgb, int) override {}
    void Rectangle(int, int, int, int) override {}
    void Draw(int, int, SDL_Surface*) override {}

  private:
    Events& events_;
    Rgb color_;
};

class RecordingDisplay final : public Display {
  public:
    // The canvas shares the same Events, so text draws and flips land in one list in the order
    // they happen.
    explicit RecordingDisplay(Events& events) : events_(events), canvas_(events) {}
    bool CanDraw() const override { return true; }
    // There is no back surface, so drawing is recorded only when it goes through BackCanvas.
    SDL_Surface* Back() override { return nullptr; }
    Canvas& BackCanvas() override { return canvas_; }
    // A flip is recorded as its own event, separating the text of one shown frame from the next.
    void Flip() override { events_.Add("flip"); }
    void SetFullScreen(bool) override {}
    bool IsFullScreen() const override { return false; }
    bool IsForeground() const override { return true; }
    void SetIcon(SDL_Surface*) override {}
    bool PollEvent(WindowEvent&) override { return false; }
    void WaitEvent(int) override {}

  private:
    Events& events_;
    RecordingCanvas canvas_;
};

class RecordingShell final : public Shell {
  public:
    // The shell keeps a reference to the guard flag, not a copy, so each box records the flag's
    // value at the moment it is shown.
    RecordingShell(Events& events, const bool& guard) : events_(events), guard_(guard) {}
    // Records "box guarded " or "box unguarded " followed by the text in UTF-8. The caption is not
    // recorded.
    void MessageBox(std::string_view text, std::string_view caption) override {
        events_.Add(std::string("box ") + (guard_ ? "guarded " : "unguarded ") + Cp1251ToUtf8(text));
    }
    void Open(const std::string& target) override { events_.Add("open " + target); }
    int ShowCursor(bool) override { return 0; }
    void GetCursorPos(int& x, int& y) override { x = y = 0; }
    void SetCursorPos(int, int) override {}
    void PostKeyUp(int) override {}
    bool CapsLock() const override { return false; }

  private:
    Events& events_;
    const bool& guard_;
};

// The game's side of one submission with a recording screen and shell.
struct GameSide {
    // Members are built in declaration order, so events and dialogGuard exist before the display
    // and shell that keep references to them.
    explicit GameSide(std::string url, HttpLimits limits = {})
        : submitter(std::move(url), DefaultScoreKey(), limits), display(events), shell(events, dialogGuard) {}
    // Blocks until the submission ends and returns the result of SubmitScoreBlocking. The held
    // score passes through unchanged, while the name and the added text are converted to CP1251.
    bool Submit(std::string_view nameUtf8, uint32_t heldScore, std::string_view addUtf8) {
        return SubmitScoreBlocking(submitter, display, shell, dialogGuard, Utf8ToCp1251(nameUtf8), heldScore,
                                   Utf8ToCp1251(addUtf8));
    }
    Events events;
    // This flag is passed to SubmitScoreBlocking and read by the shell each time a box is shown.
    bool dialogGuard = false;
    ScoreSubmitter submitter;
    RecordingDisplay display;
    RecordingShell shell;
};

// These are the expected events: the red notice drawn while waiting, and the box shown on failure
// while the guard is set.
inline const std::string kWaitNotice = "text 330,220 red Пожалуйста ждите...";
inline const std::string kFailureBox = "box guarded Не могу соедениться с сервером!";

} // namespace vv::test::score_game
