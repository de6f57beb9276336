// Start-up reads the game's three packages; this is what that costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "sprites/picture_list.h"
#include "sprites/wave_list.h"

namespace {

void BM_LoadGamePackages(benchmark::State& state) {
    const std::string dir = VV_GAME_DIR;
    // The sound package is optional. Whether it exists is checked once, outside the timed loop.
    const bool sounds = std::filesystem::exists(dir + "/Sound/GSnd.dxg");
    for (auto _ : state) {
        // Fresh collections on every pass make each iteration pay for the full load. DoNotOptimize
        // on the counts keeps the loads from being discarded.
        vv::TPictureCollection menu, game;
        menu.LoadFromFile(dir + "/Data/MData.dxg");
        game.LoadFromFile(dir + "/Data/GData.dxg");
        benchmark::DoNotOptimize(menu.Count() + game.Count());
        if (sounds) {
            vv::TWaveCollection waves;
            waves.LoadFromFile(dir + "/Sound/GSnd.dxg");
            benchmark::DoNotOptimize(waves.Count());
        }
    }
    // The label records whether the sound package was part of the time measured.
    state.SetLabel(sounds ? "menu, game and sound packages" : "menu and game packages");
}
BENCHMARK(BM_LoadGamePackages)->Unit(benchmark::kMillisecond);

} // namespace
