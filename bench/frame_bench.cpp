// What one idle frame costs, and how soon after start the first frame is on
// the back surface. Both run on the real platform with SDL's dummy drivers.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/cp1251.h"
#include "shell/form.h"
#include "store/settings.h"

namespace {

namespace fs = std::filesystem;

// A throw-away game folder: the built game's files linked in, a windowed
// settings file.
struct GameFolder {
    fs::path dir;
    GameFolder() {
        std::string tmpl = (fs::temp_directory_path() / "vv-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(VV_GAME_DIR, ec))
            if (entry.path().filename() != "Config.cfg")
                fs::create_symlink(entry.path(), dir / entry.path().filename(), ec);
        vv::Settings s = vv::DefaultSettings();
        s.Windowed = 1;
        // Music is part of start-up when the build laid out a module.
        s.MusicOn = fs::exists(dir / "Sound" / "1.xm", ec) ? 1 : 0;
        vv::SaveSettings(s, folder());
    }
    ~GameFolder() { fs::remove_all(dir); }
    std::string folder() const { return dir.string() + "/"; }
};

vv::Platform HeadlessPlatform() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    vv::PlatformOptions options;
    options.headless = true;
    return vv::MakeSdlPlatform(options, VV_GAME_DIR "/");
}

std::unique_ptr<vv::TForm1> StartedGame(const GameFolder& g) {
    vv::FormConfig config;
    config.programFolder = g.folder();
    config.seed = 1;
    auto form = std::make_unique<vv::TForm1>(HeadlessPlatform(), config);
    form->FormCreate();
    return form;
}

// The frame loop with nothing on the screen but what start-up made.
void BM_IdleFrame(benchmark::State& state) {
    GameFolder g;
    auto form = StartedGame(g);
    for (auto _ : state)
        form->DXTimer1Timer(1);
}
BENCHMARK(BM_IdleFrame)->MeasureProcessCPUTime()->UseRealTime();

// The same frame with 30 lines of text as a busy menu or the game's HUD
// writes them; after the first pass every string comes from the cache.
void BM_IdleFrameWith30Strings(benchmark::State& state) {
    GameFolder g;
    auto form = StartedGame(g);
    vv::Display& display = *form->platform.display;
    std::string lines[30];
    for (int i = 0; i < 30; ++i)
        lines[i] = vv::Utf8ToCp1251("Строка текста номер ") + std::to_string(i);
    for (auto _ : state) {
        form->DXTimer1Timer(1); // input, clear, step, draw, scene texts, flip
        vv::Canvas& canvas = display.BackCanvas();
        canvas.SetBrushClear(true);
        for (int i = 0; i < 30; ++i) {
            canvas.SetFont(i % 2 ? "Arial" : "DS Goose", i % 2 ? 12 : 20, i % 3 == 0);
            canvas.SetFontColor(i % 2 ? vv::kWhite : vv::kRed);
            canvas.TextOut(20 + (i % 3) * 250, 20 + (i / 3) * 55, lines[i]);
        }
        display.Flip();
    }
}
BENCHMARK(BM_IdleFrameWith30Strings)->MeasureProcessCPUTime()->UseRealTime();

// From nothing to the first frame flipped: platform, main window, settings,
// music, the main menu, then the frame loop's first tick.
void BM_StartToFirstFrame(benchmark::State& state) {
    GameFolder g;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto form = StartedGame(g);
        while (form->FrameCounter == 0) {
            form->ProcessEvents();
            const uint64_t wait = form->Idle();
            if (form->FrameCounter == 0 && wait > 0) form->platform.display->WaitEvent(int(wait));
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
