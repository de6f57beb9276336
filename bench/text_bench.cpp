// The cost of a frame's text and of presenting the back surface.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/platform.h"

namespace {

vv::Platform& HeadlessPlatform() {
    static vv::Platform platform = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return vv::MakeSdlPlatform(vv::PlatformOptions{.headless = true}, VV_GAME_DIR);
    }();
    return platform;
}

// Thirty strings as a busy scene writes them: a results table, a score, hints.
void BM_ThirtyCachedStrings(benchmark::State& state) {
    vv::Display& display = *HeadlessPlatform().display;
    vv::Canvas& canvas = display.BackCanvas();
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i)
        texts.push_back(vv::Utf8ToCp1251("Игрок " + std::to_string(i) + "  00001000"));
    for (auto _ : state) {
        SDL_FillRect(display.Back(), nullptr, 0);
        canvas.SetBrushClear(true);
        for (int i = 0; i < 30; ++i) {
            canvas.SetFont(i % 3 ? "DS Goose" : "Arial", i % 2 ? 16 : 22, i % 2 == 0);
            canvas.SetFontColor(i % 4 ? vv::kWhite : vv::kRed);
            canvas.TextOut(40 + (i % 2) * 360, 20 * i, texts[i]);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThirtyCachedStrings);

// What the text adds to: clearing the back surface.
void BM_ClearBack(benchmark::State& state) {
    vv::Display& display = *HeadlessPlatform().display;
    for (auto _ : state) {
        SDL_FillRect(display.Back(), nullptr, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearBack);

void BM_FlipHeadless(benchmark::State& state) {
    vv::Display& display = *HeadlessPlatform().display;
    for (auto _ : state)
        display.Flip();
}
BENCHMARK(BM_FlipHeadless);

// Presenting through a real renderer and texture (SDL's dummy video driver
// renders in software, as a machine without a graphics driver would).
void BM_FlipWindowed(benchmark::State& state) {
    static vv::Platform windowed = [] {
        HeadlessPlatform();
        return vv::MakeSdlPlatform(vv::PlatformOptions{}, VV_GAME_DIR);
    }();
    for (auto _ : state)
        windowed.display->Flip();
}
BENCHMARK(BM_FlipWindowed);

// Start-up: the platform made and its first text drawn (fonts opened, nothing cached).
void BM_StartAndFirstText(benchmark::State& state) {
    HeadlessPlatform();
    for (auto _ : state) {
        vv::Platform p = vv::MakeSdlPlatform(vv::PlatformOptions{.headless = true}, VV_GAME_DIR);
        vv::Canvas& canvas = p.display->BackCanvas();
        canvas.SetFont("DS Goose", 16, true);
        canvas.SetFontColor(vv::kWhite);
        canvas.TextOut(10, 0, "Menu");
        p.display->Flip();
    }
}
BENCHMARK(BM_StartAndFirstText)->Unit(benchmark::kMillisecond);

} // namespace
