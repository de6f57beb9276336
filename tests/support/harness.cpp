/*
 * Builds one game instance for a test and drives it. The constructor makes a temp game folder,
 * links in the built game's data and writes Config.cfg. It then picks either the fake platform or
 * the SDL platform with its clock and shell swapped for a virtual clock and a recording shell, and
 * creates the TForm1 on it. Every input method reaches the game through post_ followed by the
 * form's ProcessEvents. frames and advance move the virtual clock by the form's timer interval
 * before each pass of ProcessEvents and Idle.
 */
#include "support/harness.h"

#include "net/net_discovery.h"

#include "platform/key_map.h"
#include "platform/sdl_display.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <png.h>
#include <stdexcept>
#include <unistd.h>

namespace vv::test {

namespace fs = std::filesystem;

Settings WindowedDefaults() {
    Settings s = DefaultSettings();
    s.Windowed = 1;
    return s;
}

// Port 0 lets the system choose one; the result is 0 when the socket cannot be opened.
uint16_t FreeUdpPort() {
    UdpSocket s;
    if (!s.Open(0, false)) return 0;
    return s.LocalPort();
}

// mkdtemp replaces the trailing XXXXXX of the buffer in place, so the path is built in a mutable
// string; the prefix "vv-game" gives something like <temp>/vv-game-a1B2c3. Failure throws rather
// than returning an empty path.
fs::path MakeTempFolder(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temp folder");
    return fs::path(tmpl);
}

namespace {

// Paths are compared whole, so "Sound/1.xm" leaves out only that file; an entry naming just a
// folder never matches, since every candidate is folder plus file name.
bool Omitted(const std::vector<std::string>& omit, const fs::path& relative) {
    for (const auto& o : omit)
        if (fs::path(o) == relative) return true;
    return false;
}

// Links every file of the built game's folder `sub` into the test folder, so
// a test may add or remove files without touching the build.
void LinkFolder(const fs::path& game, const fs::path& test, const std::string& sub,
                const std::vector<std::string>& omit) {
    // The error_code overloads are used throughout, so a missing game folder or a link that cannot
    // be made is skipped without throwing. Only the folder's direct entries are linked, and a
    // subfolder becomes one link to the whole subfolder.
    std::error_code ec;
    if (!fs::is_directory(game / sub, ec)) return;
    fs::create_directories(test / sub, ec);
    for (const auto& entry : fs::directory_iterator(game / sub, ec)) {
        const fs::path relative = fs::path(sub) / entry.path().filename();
        if (!Omitted(omit, relative)) fs::create_symlink(entry.path(), test / relative, ec);
    }
}

} // namespace

Harness::Harness(Options options) {
    // Tests never open a real window or audio device.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

    folder_ = MakeTempFolder("vv-game");
    // Config.cfg goes to settingsFolder_, which falls back to the temp folder, while the form
    // below is given the option as it stands, empty included.
    settingsFolder_ = options.settingsFolder.empty() ? folder_ : fs::path(options.settingsFolder);
    if (options.linkGameData) {
#ifdef VV_GAME_DIR
        for (const char* sub : {"Data", "Sound", "Fonts"})
            LinkFolder(VV_GAME_DIR, folder_, sub, options.omit);
#endif
    }
    // The folder is made only when a Config.cfg is about to be written into it.
    if (options.configBytes || options.settings) fs::create_directories(settingsFolder_);
    if (options.configBytes) {
        // The unnamed stream is written and closed at the end of this statement, before the game
        // starts; raw bytes take precedence over settings.
        std::ofstream(configPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(options.configBytes->data()),
                   std::streamsize(options.configBytes->size()));
    } else if (options.settings) {
        SaveSettings(*options.settings, settingsFolder_.string() + "/");
    }

    Platform platform;
    // Only this branch sets fake_, which is how fake() tells the two platforms apart.
    if (options.fakePlatform) {
        FakePlatform f = MakeFakePlatform();
        clock_ = f.clock;
        fake_ = f.display;
        shell_ = f.shell;
        post_ = [d = f.display](const WindowEvent& e) { d->Push(e); };
        platform = std::move(f.platform);
    } else {
        PlatformOptions po;
        po.headless = true;
        po.headlessPads = options.pads;
        platform = MakeSdlPlatform(po, folder_.string() + "/");
        // Only time and the desktop are ours: the clock moves when the test
        // says, the shell writes down what it was asked.
        auto* display = dynamic_cast<SdlDisplay*>(platform.display.get());
        // post_ needs the SdlDisplay's Post, so a display of any other type stops the harness here
        // rather than later.
        if (!display) throw std::logic_error("the headless platform has no SDL display");
        post_ = [display](const WindowEvent& e) { display->Post(e); };
        auto clock = std::make_unique<VirtualClock>();
        // The shell is handed post_, the same route the test's own events take into the display.
        auto shell = std::make_unique<RecordingShell>(post_);
        // The raw pointers are taken before the unique_ptrs move into the platform; the objects
        // stay in place and are owned by the form from here on.
        clock_ = clock.get();
        shell_ = shell.get();
        platform.clock = std::move(clock);
        platform.shell = std::move(shell);
    }

    FormConfig config;
    config.programFolder = folder_.string() + "/";
    config.settingsFolder = options.settingsFolder;
    config.seed = options.seed;
    config.networkWait = options.networkWait;
    config.internet = options.internet;
    config.linkAddresses = options.linkAddresses;
    form_ = std::make_unique<TForm1>(std::move(platform), config);
    // A test game never asks the real network: its listings go to the
    // loopback network, on a discovery port of its own so it finds no game of
    // another test. Games of one test that must meet share one (LobbyNet).
    form_->DXPlay1->BroadcastAddresses = {"127.255.255.255"};
    form_->DXPlay1->DiscoveryPort = FreeUdpPort();
    if (options.create) form_->FormCreate();
}

Harness::~Harness() {
    // The game goes first so it no longer uses its folder when the folder is removed.
    form_.reset();
    std::error_code ec;
    // Owner permissions are put back on the folder itself so a test that took them away still gets
    // it removed; errors are ignored, since a throw from a destructor would end the process.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
}

FakeDisplay& Harness::fake() {
    if (!fake_) throw std::logic_error("this harness runs on the real platform");
    return *fake_;
}

void Harness::send(WindowEvent event) {
    // The event is processed at once, so by the time this returns the form has seen it; post()
    // alone leaves it queued.
    post_(event);
    form_->ProcessEvents();
}

void Harness::key_down(int vk, bool shift, bool ctrl, bool alt) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::KeyDown;
    e.key = vk;
    e.shift = shift, e.ctrl = ctrl, e.alt = alt;
    send(e);
}

void Harness::key_up(int vk, bool shift, bool ctrl, bool alt) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::KeyUp;
    e.key = vk;
    e.shift = shift, e.ctrl = ctrl, e.alt = alt;
    send(e);
}

void Harness::text(uint8_t ch) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::Char;
    e.ch = ch;
    send(e);
}

void Harness::type(std::string_view utf8) {
    // One Char event per converted byte, each processed before the next is posted.
    for (char c : TypedTextToCp1251(utf8))
        text(uint8_t(c));
}

void Harness::mouse_move(int x, int y) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::MouseMove;
    e.x = x, e.y = y;
    send(e);
}

void Harness::click(int x, int y) {
    WindowEvent e;
    // All four events share position and button 1 and are queued before a single ProcessEvents
    // call, in the order move, down, up, click.
    e.x = x, e.y = y, e.button = 1;
    for (auto kind : {WindowEvent::Kind::MouseMove, WindowEvent::Kind::MouseDown, WindowEvent::Kind::MouseUp,
                      WindowEvent::Kind::Click}) {
        e.kind = kind;
        post_(e);
    }
    form_->ProcessEvents();
}

void Harness::close() {
    WindowEvent e;
    e.kind = WindowEvent::Kind::CloseQuery;
    send(e);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // Each frame moves the clock by one timer interval before processing events and running
        // Idle.
        clock_->Advance(form_->DXTimer1.Interval());
        form_->ProcessEvents();
        form_->Idle();
    }
}

void Harness::advance(uint64_t ms) {
    // Example: ms = 40 with a 16 ms interval gives passes of 16, 16 and 8 ms, the last one shorter
    // so the clock ends exactly 40 ms on; ms = 0 runs no pass.
    const uint64_t step = form_->DXTimer1.Interval();
    while (ms > 0) {
        const uint64_t d = std::min(ms, step);
        clock_->Advance(d);
        ms -= d;
        form_->ProcessEvents();
        form_->Idle();
    }
}

uint32_t Harness::pixel(int x, int y) {
    SDL_Surface* s = display().Back();
    // Coordinates outside the surface throw instead of reading outside its pixel memory.
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) throw std::out_of_range("pixel outside the back surface");
    SDL_LockSurface(s);
    const auto* row = static_cast<const uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
    uint32_t raw = 0;
    // The read takes four bytes per pixel at column x, so the back surface is expected to hold
    // 32-bit pixels; memcpy avoids an unaligned 32-bit load.
    std::memcpy(&raw, row + x * 4, 4);
    SDL_UnlockSurface(s);
    uint8_t r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    // SDL_GetRGB decodes by the surface's own format; r 0x12, g 0x34, b 0x56 pack to 0x123456.
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

void Harness::save_png(const fs::path& file) {
    SaveSurfacePng(display().Back(), file);
}

std::vector<uint8_t> Harness::config_bytes() const {
    std::ifstream in(configPath(), std::ios::binary);
    // A missing or unreadable file yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SaveSurfacePng(SDL_Surface* surface, const fs::path& file) {
    // Conversion to RGB24 gives three bytes per pixel in R, G, B order, the row layout an 8-bit
    // PNG_COLOR_TYPE_RGB image is written from, whatever the source format.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) throw std::runtime_error(SDL_GetError());
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        SDL_FreeSurface(rgb);
        throw std::runtime_error("cannot write " + file.string());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // ok is false when either libpng struct could not be made; writing is then skipped, but
    // cleanup below still runs.
    bool ok = png && info;
    // libpng reports errors by longjmp; nothing with a destructor lives between here and the writes.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(rgb->w), png_uint_32(rgb->h), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < rgb->h; ++y)
            png_write_row(png, static_cast<png_bytep>(rgb->pixels) + std::ptrdiff_t(y) * rgb->pitch);
        png_write_end(png, nullptr);
    } else {
        // Reached either when creation failed or when libpng jumped back after an error during the
        // writes.
        ok = false;
    }
    // Cleanup runs on every path after fopen, and only then is a failure thrown, so neither the
    // file nor the converted surface is left open.
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    SDL_FreeSurface(rgb);
    if (!ok) throw std::runtime_error("cannot write PNG " + file.string());
}

} // namespace vv::test
