// The cost of a menu scene's texts per frame: the high-score table formats
// twenty strings every frame, the options screen draws ten and a frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/ttf_canvas.h"
#include "store/settings.h"
#include "ui/scene_text.h"

namespace {

struct Surface {
    Surface() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
        back = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888);
    }
    ~Surface() { SDL_FreeSurface(back); }
    SDL_Surface* back;
};

void DrawScene(benchmark::State& state, std::string_view scene) {
    Surface s;
    vv::TtfCanvas canvas(s.back, VV_GAME_DIR);
    vv::Settings settings = vv::DefaultSettings();
    vv::MenuState menu;
    menu.SelectedItem = 4;
    vv::TextEntryState text;
    text.EditAddText = true;
    vv::SceneTextView view{scene, settings, menu, text, 0, false, false, false, true, {}, vv::HeldScore(0)};
    for (auto _ : state) {
        ++view.frameCounter;
        vv::DrawSceneTexts(canvas, view);
        benchmark::ClobberMemory();
    }
}

void BM_HighScoresTexts(benchmark::State& state) {
    DrawScene(state, "HiScores");
}
void BM_OptionsTexts(benchmark::State& state) {
    DrawScene(state, "Options");
}
BENCHMARK(BM_HighScoresTexts);
BENCHMARK(BM_OptionsTexts);

} // namespace
