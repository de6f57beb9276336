#pragma once
// The one contract between the game and the machine.
//
// Everything the game needs from the outside world goes through the interfaces
// below: the window and its back surface, time, randomness, the keyboard and
// joystick, sound effects, music, the desktop shell and the network session.
// The game never calls SDL, ENet or the OS directly. `MakeSdlPlatform` builds
// the real implementations; tests swap single pieces (a virtual clock, a shell
// that records message boxes) to drive a game instance headless.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

struct SDL_Surface;

namespace vv {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

// ---------------------------------------------------------------- time

// Milliseconds since some fixed start. Every timer of the game reads one clock.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint64_t NowMs() const = 0;
};

class SystemClock final : public Clock {
  public:
    uint64_t NowMs() const override;
};

// A clock that only moves when told to; tests step the game with it.
class VirtualClock final : public Clock {
  public:
    uint64_t NowMs() const override { return now_; }
    void Advance(uint64_t ms) { now_ += ms; }
    void Set(uint64_t ms) { now_ = ms; }

  private:
    uint64_t now_ = 1000;
};

// ---------------------------------------------------------------- randomness

// The game's one random generator. Seeded from the clock at start-up, by the
// test otherwise.
class Random {
  public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    // Uniform in 0 .. n-1; 0 when n <= 0.
    int Below(int n) {
        if (n <= 0) return 0;
        return static_cast<int>(std::uniform_int_distribution<uint32_t>(0, uint32_t(n) - 1)(gen_));
    }

  private:
    std::mt19937 gen_;
};

// ---------------------------------------------------------------- text canvas

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kHighlight{49, 106, 197}; // the desktop's colour for selected items

// Text and pen drawing on a surface, with state that carries from one call to
// the next within a frame (font, colour, pen). Strings are Windows-1251 bytes.
class Canvas {
  public:
    virtual ~Canvas() = default;
    // Font by its Windows name ("DS Goose", "Arial"); size in points at 96 dpi.
    virtual void SetFont(std::string_view name, int points, bool bold) = 0;
    virtual void SetFontColor(Rgb color) = 0;
    // A clear brush draws text without a background box (the game always uses it).
    virtual void SetBrushClear(bool clear) = 0;
    virtual void TextOut(int x, int y, std::string_view cp1251) = 0;
    virtual int TextWidth(std::string_view cp1251) = 0;
    virtual void SetPen(Rgb color, int width) = 0;
    // Outline of the rectangle from (x1, y1) to (x2, y2), right and bottom exclusive.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    // Draws a whole picture at (x, y), no transparency.
    virtual void Draw(int x, int y, SDL_Surface* picture) = 0;
};

// ---------------------------------------------------------------- window and display

// What the window tells the game between frames. Positions are in the game
// picture's own 800 x 600 coordinates, whatever the window's scale.
struct WindowEvent {
    enum class Kind {
        KeyDown,    // key: virtual-key code; shift/ctrl/alt held
        KeyUp,      // key: virtual-key code
        Char,       // ch: one Windows-1251 character typed
        MouseMove,  // x, y
        MouseDown,  // x, y, button (1 left, 2 right, 3 middle)
        MouseUp,    // x, y, button
        Click,      // x, y: a left press and release
        CloseQuery, // the close box, Alt+F4
        Maximize,   // the maximise command
        Minimize,   // the minimise command
        Activate,   // the window came to the front
        Deactivate, // the window lost the front
    };
    Kind kind = Kind::KeyDown;
    int key = 0;
    uint8_t ch = 0;
    int x = 0, y = 0;
    int button = 0;
    bool shift = false, ctrl = false, alt = false;
};

class DisplayError : public std::exception {
  public:
    explicit DisplayError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// The window with its 800 x 600 back surface. Every sprite and text is drawn on
// the back surface (a 32-bit software surface, so pixels are exact in tests);
// Flip presents it: 1:1 and centred in a window, scaled with its 4:3 ratio
// kept and black bars in full screen.
class Display {
  public:
    virtual ~Display() = default;
    virtual bool CanDraw() const = 0;
    virtual SDL_Surface* Back() = 0;
    virtual Canvas& BackCanvas() = 0;
    virtual void Flip() = 0;
    // Throws DisplayError("Display mode cannot be changed (%dx%d %dbit)").
    virtual void SetFullScreen(bool full) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsForeground() const = 0;
    virtual void SetIcon(SDL_Surface* icon) = 0;
    // Next event of the window, if any. Never blocks.
    virtual bool PollEvent(WindowEvent& event) = 0;
    // Lets the caller wait up to `ms` for an event without spinning; `Wake`
    // ends the wait early.
    virtual void WaitEvent(int ms) = 0;
    // May be called from any thread: the wait in progress, or else the next
    // one, returns at once. For work that comes from elsewhere (the network).
    virtual void Wake() {}
};

// ---------------------------------------------------------------- input

// The 36 input states: four directions and 32 buttons. Each state has three
// key slots holding virtual-key codes.
enum InputState : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kButton1 = 4, kInputStateCount = 36 };

// The buttons of the game pad in use, named by where they sit (the south
// button is A on one maker's pads and Cross on another's). The four
// directions are the D-pad's, a hat's or the left stick's past its dead zone.
enum PadButton : uint32_t {
    kPadSouth = 1u << 0,
    kPadEast = 1u << 1,
    kPadWest = 1u << 2,
    kPadNorth = 1u << 3,
    kPadStart = 1u << 4,
    kPadBack = 1u << 5,
    kPadUp = 1u << 6,
    kPadDown = 1u << 7,
    kPadLeft = 1u << 8,
    kPadRight = 1u << 9,
};

class Input {
  public:
    virtual ~Input() = default;
    // Reads keyboard and joystick now and recomputes the state set; the set is
    // empty while the window is not in front.
    virtual void Update(bool foreground) = 0;
    virtual bool State(int state) const = 0;
    // The pad's buttons held at the last Update (PadButton bits): none while
    // the window is not in front or no pad is plugged in.
    virtual uint32_t PadButtons() const = 0;
    virtual void SetKey(int state, int slot, int virtualKey) = 0; // slot 0..2
    virtual int Key(int state, int slot) const = 0;
    // The window's key events feed the keyboard state (so tests can hold keys).
    virtual void KeyEvent(int virtualKey, bool down) = 0;
    virtual void ReleaseAllKeys() = 0;
};

// ---------------------------------------------------------------- sound effects

// One loaded sound. Copies for overlapping plays are made by the sound list.
class SoundBuffer {
  public:
    virtual ~SoundBuffer() = default;
    virtual void Play(bool looped) = 0; // from the start
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    virtual void SetVolume(int hundredthsOfDb) = 0; // 0 = full, -10000 = silent
    // Playback rate in Hz, 0 for the recorded rate; takes effect at the next Play.
    virtual void SetFrequency(int hz) = 0;
    // Stereo position: hundredths of a decibel taken off the right channel
    // (below 0) or the left one (above 0); takes effect at the next Play.
    virtual void SetPan(int pan) = 0;
    virtual std::unique_ptr<SoundBuffer> Duplicate() = 0;
};

class SoundDevice {
  public:
    virtual ~SoundDevice() = default;
    // False when the device could not start: every sound then plays nothing.
    virtual bool Ok() const = 0;
    // A RIFF WAVE image (PCM 8/16 bit, mono/stereo, any rate). Null when the
    // device is not ok; throws std::runtime_error on a bad image.
    virtual std::unique_ptr<SoundBuffer> CreateBuffer(std::span<const uint8_t> riffWave) = 0;
};

// ---------------------------------------------------------------- music

// A tracker-module player with the three operations the game uses.
class Music {
  public:
    virtual ~Music() = default;
    // Loads an XM module; returns a song handle, 0 on failure.
    virtual uint32_t SongLoadFromFile(const std::string& path) = 0;
    // Starts the song in place of whatever was playing.
    virtual void SongPlay(uint32_t handle) = 0;
    virtual void SongStop(uint32_t handle) = 0;
    virtual uint32_t Playing() const = 0; // handle of the playing song, 0 if none
};

// ---------------------------------------------------------------- desktop shell

class Shell {
  public:
    virtual ~Shell() = default;
    // A modal message box; text and caption are Windows-1251.
    virtual void MessageBox(std::string_view text, std::string_view caption) = 0;
    // Opens a file or URL with the desktop's default handler. No command line
    // is ever built from the strings.
    virtual void Open(const std::string& target) = 0;
    // The cursor display counter: raises (show) or lowers it by one and returns
    // the new value; the cursor is visible while it is >= 0.
    virtual int ShowCursor(bool show) = 0;
    // Pointer position and warp, in the game picture's coordinates.
    virtual void GetCursorPos(int& x, int& y) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    // Puts a synthetic key release of `virtualKey` on our own event queue.
    virtual void PostKeyUp(int virtualKey) = 0;
    virtual bool CapsLock() const = 0;
};

// ---------------------------------------------------------------- network session

// What the game asks of the session transport: whether a session is open,
// whether this instance hosts it, and guaranteed delivery to all the others.
class SessionLink {
  public:
    virtual ~SessionLink() = default;
    virtual bool IsOpen() const = 0;
    virtual bool IsHost() const = 0;
    virtual void SendToAll(std::span<const uint8_t> bytes) = 0;
};

// ---------------------------------------------------------------- the bundle

struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Display> display;
    std::unique_ptr<Input> input;
    std::unique_ptr<SoundDevice> sound;
    std::unique_ptr<Music> music;
    std::unique_ptr<Shell> shell;
};

struct PlatformOptions {
    bool headless = false;     // SDL's dummy video and audio drivers
    bool startWindowed = true; // the window opens windowed; full screen comes later if asked
    // Game pads and joysticks are read with a window; a headless run reads
    // them only when asked (tests plug in SDL's virtual pads).
    bool headlessPads = false;
    std::string caption = "Водоворот Мультиплэйер"; // UTF-8 here: it goes straight to SDL
};

// Real implementations on SDL2, SDL2_ttf, SDL2_mixer and libxmp.
// `fontFolder` is where the game's font files lie (the game folder).
Platform MakeSdlPlatform(const PlatformOptions& options, const std::string& fontFolder);

// For the end of the process, once every platform is gone: SDL keeps a desktop
// bus connection and its global state until told that the process is done.
void EndSdlProcess();

} // namespace vv
