// Loading the game's sound package and music modules: both happen while the
// player waits (start-up, and every switch between menus and a game).
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <string>

#include "sprites/wave_list.h"

namespace {

void BM_LoadSoundPackage(benchmark::State& state) {
    const std::string path = std::string(VV_GAME_DIR) + "/Sound/GSnd.dxg";
    for (auto _ : state) {
        vv::TDXWaveList list;
        list.Items.LoadFromFile(path);
        benchmark::DoNotOptimize(list.Items.Count());
    }
}
BENCHMARK(BM_LoadSoundPackage)->Unit(benchmark::kMillisecond);

void BM_LoadMusicModule(benchmark::State& state) {
    const std::string path = std::string(VV_GAME_DIR) + "/Sound/" + std::to_string(state.range(0)) + ".xm";
    xmp_context ctx = xmp_create_context();
    for (auto _ : state) {
        if (xmp_load_module(ctx, path.c_str()) != 0) {
            state.SkipWithError("module did not load");
            break;
        }
        xmp_release_module(ctx);
    }
    xmp_free_context(ctx);
}
BENCHMARK(BM_LoadMusicModule)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
