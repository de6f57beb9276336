// The light under a fully grown player's fish against the blended blit of a
// picture the size of that light: what one lit fish adds to a frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "sprites/glow.h"

namespace {

// A full-size fish picture is about 200×110; its light reaches two thirds of
// its width and its height beyond it on each side.
constexpr vv::TRect kLight{100, 100, 100 + 466, 100 + 330};

SDL_Surface* Back() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 20, 60, 110));
    return s;
}

void BM_GlowOfAGrownFish(benchmark::State& state) {
    SDL_Surface* back = Back();
    vv::Glow glow;
    for (auto _ : state) {
        glow.Draw(back, kLight, vv::Rgb{255, 215, 0}, 170);
        benchmark::DoNotOptimize(back->pixels);
    }
    SDL_FreeSurface(back);
}
BENCHMARK(BM_GlowOfAGrownFish);

// The baseline: an alpha-blended blit of a picture as large as the light.
void BM_BlendedBlitOfTheSameSize(benchmark::State& state) {
    SDL_Surface* back = Back();
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, kLight.Width(), kLight.Height(), 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 255, 215, 0));
    SDL_SetSurfaceAlphaMod(picture, 170);
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
    SDL_Rect to{kLight.Left, kLight.Top, kLight.Width(), kLight.Height()};
    for (auto _ : state) {
        SDL_BlitSurface(picture, nullptr, back, &to);
        benchmark::DoNotOptimize(back->pixels);
    }
    SDL_FreeSurface(picture);
    SDL_FreeSurface(back);
}
BENCHMARK(BM_BlendedBlitOfTheSameSize);

} // namespace
