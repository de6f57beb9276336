// Loading a picture package of the game's size, and one frame of the sprite
// engine against a plain loop of the same blits.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sprites/image_sprite.h"
#include "sprites/package.h"
#include "sprites/picture_list.h"
#include "sprites/sprite_engine.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

// A linear congruential generator makes the picture repeatable per seed. Above 256 colours, the
// upper 24 bits are a true-colour pixel. Otherwise an index (s >> 24) % colours is spread over the
// channels by 0x030507, so index 0 stays 0.
Picture Noise(int w, int h, int colours, uint32_t seed) {
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(size_t(w) * h);
    uint32_t s = seed;
    for (auto& px : p.pixels) {
        s = s * 1664525u + 1013904223u;
        px = colours > 256 ? (s >> 8) : ((s >> 24) % uint32_t(colours)) * 0x030507;
    }
    return p;
}

// About 80 pictures, 2-3 MB: a few true-colour backgrounds and many
// palette sprites cut into patterns.
std::vector<uint8_t> GamePackage() {
    // Four 400x300 true-colour backgrounds, then 76 sprites of 200x80 cut into 50x40 patterns.
    // That gives 4 x 2 = 8 patterns each, matching the i % 8 used in FrameLayout.
    PicturePackage pkg;
    for (int i = 0; i < 4; ++i) {
        PictureRecord r;
        r.Name = "Fon" + std::to_string(i);
        r.Transparent = false;
        r.data = DibPictureData(Noise(400, 300, 1 << 24, uint32_t(i)));
        pkg.items.push_back(r);
    }
    for (int i = 0; i < 76; ++i) {
        PictureRecord r;
        r.Name = "Fish" + std::to_string(i);
        r.PatternWidth = 50;
        r.PatternHeight = 40;
        r.data = DibPictureData(Noise(200, 80, 200, uint32_t(100 + i)));
        pkg.items.push_back(r);
    }
    return WritePicturePackage(pkg);
}

void BM_LoadPicturePackage(benchmark::State& state) {
    const auto bytes = GamePackage();
    // The package is written to a temporary file because loading goes through a path. The file is
    // removed after timing.
    const std::string path = (std::filesystem::temp_directory_path() / "vv-bench-GData.dxg").string();
    WriteFileBytes(path, bytes);
    fakes::FakeDisplay display;
    for (auto _ : state) {
        TDXImageList list(&display);
        list.Items.LoadFromFile(path); // read, decode and build every entry
        benchmark::DoNotOptimize(list.Items.Count());
    }
    // Reports the package size alongside the time, in megabytes.
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadPicturePackage)->Unit(benchmark::kMillisecond);

// The game's own picture packages, when the build has made them, read and
// built onto the back surface as start-up does.
void BM_LoadAndBuildGamePictures(benchmark::State& state) {
    // VV_GAME_DIR is a build-time definition. The benchmark is skipped rather than failed when
    // GData.dxg has not been built there.
    const std::string dir = VV_GAME_DIR;
    if (!std::filesystem::exists(dir + "/Data/GData.dxg")) {
        state.SkipWithError("no game packages built");
        return;
    }
    fakes::FakeDisplay display;
    for (auto _ : state) {
        TDXImageList menu(&display), game(&display);
        menu.Items.LoadFromFile(dir + "/Data/MData.dxg");
        game.Items.LoadFromFile(dir + "/Data/GData.dxg");
        benchmark::DoNotOptimize(menu.Items.Count() + game.Items.Count());
    }
}
BENCHMARK(BM_LoadAndBuildGamePictures)->Unit(benchmark::kMillisecond);

// The frame's sprites: what each draws and how.
enum class How { Plain, Stretch, Alpha };
// The destination rectangle, and which pattern of the picture is drawn into it.
struct Layout {
    How how;
    int x, y, w, h, pattern;
};

// Sixty sprites: the 800x600 sea, 30 fish stretched from 50x40 to 60x48, 10 half-transparent
// bubbles, and a row of 19 plain fish at y=520. Pattern i % 8 stays within the fish's eight
// patterns.
std::vector<Layout> FrameLayout() {
    std::vector<Layout> l;
    l.push_back({How::Plain, 0, 0, 800, 600, 0}); // the sea
    for (int i = 0; i < 30; ++i)
        l.push_back({How::Stretch, (i * 97) % 760, 63 + (i * 53) % 500, 60, 48, i % 8});
    for (int i = 0; i < 10; ++i)
        l.push_back({How::Alpha, (i * 131) % 780, 100 + (i * 71) % 480, 24, 24, 0});
    for (int i = 0; i < 19; ++i)
        l.push_back({How::Plain, i * 42, 520, 50, 40, i % 8});
    return l;
}

struct Scene {
    fakes::FakeDisplay display;
    TDXImageList images{&display};
    TPictureCollectionItem* sea;
    TPictureCollectionItem* fish;
    TPictureCollectionItem* bubble;

    // The sea is opaque and kept in system memory. The fish and bubble keep the default
    // transparency. Initialize runs after all three Adds.
    Scene() {
        TPictureCollectionItem& s = images.Items.Add();
        s.SetPicture(Noise(800, 600, 1 << 24, 1));
        s.Transparent = false;
        s.SystemMemory = true;
        TPictureCollectionItem& f = images.Items.Add();
        f.SetPicture(Noise(200, 80, 200, 2)); // index 0 is the transparent colour
        f.PatternWidth = 50;
        f.PatternHeight = 40;
        TPictureCollectionItem& b = images.Items.Add();
        b.SetPicture(Noise(20, 20, 50, 3));
        images.Items.Initialize();
        sea = &s;
        fish = &f;
        bubble = &b;
    }
    // Layout entry 0 is always the sea. After that, Alpha entries use the bubble and every other
    // entry uses the fish.
    TPictureCollectionItem* ImageFor(How how, int index) {
        if (index == 0) return sea;
        return how == How::Alpha ? bubble : fish;
    }
};

class BenchSprite : public TImageSprite {
  public:
    BenchSprite(TSprite* parent, const Layout& l, TPictureCollectionItem* image, bool sweeps)
        : TImageSprite(parent), how_(l.how), sweeps_(sweeps) {
        X = l.x;
        Y = l.y;
        Width = l.w;
        Height = l.h;
        FramePos = l.pattern;
        ImageItem = image;
    }
    // Only sprites built with `sweeps` run CheckHits each step. The running total in `hits` keeps
    // that result in use.
    void Step(int moveCount) override {
        TImageSprite::Step(moveCount);
        if (sweeps_) hits += CheckHits();
    }
    // Collide does nothing, so the sweep costs only the hit test itself.
    void Collide(TSprite*, bool&) override {}
    // Each How maps to one picture call: a plain draw at the top-left, a stretch into the bounds,
    // or an alpha draw at 128 of 255.
    void Render() override {
        const TRect r = GetBounds();
        switch (how_) {
        case How::Plain:
            ImageItem->Draw(Engine()->Surface, r.Left, r.Top, FramePos);
            break;
        case How::Stretch:
            ImageItem->StretchDraw(Engine()->Surface, r, FramePos);
            break;
        case How::Alpha:
            ImageItem->DrawAlpha(Engine()->Surface, r, FramePos, 128);
            break;
        }
    }
    int hits = 0;

  private:
    How how_;
    bool sweeps_;
};

void BM_EngineFrame(benchmark::State& state) {
    Scene scene;
    TDXSpriteEngine engine(nullptr, &scene.display);
    const auto layout = FrameLayout();
    for (size_t i = 0; i < layout.size(); ++i)
        Spawn<BenchSprite>(&engine.Engine(), layout[i], scene.ImageFor(layout[i].how, int(i)),
                           layout[i].how == How::Stretch); // the fish sweep for hits
    // The counter is a uint8_t, so the value passed to Move wraps from 255 back to 0.
    uint8_t frame = 0;
    for (auto _ : state) {
        // Both frame benchmarks clear the back surface first, so the engine and the plain loop
        // start from the same state.
        SDL_FillRect(scene.display.Back(), nullptr, 0);
        engine.Move(++frame);
        engine.Dead();
        engine.Draw();
    }
    state.counters["sprites"] = double(engine.Engine().DrawCount);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The same pictures copied by SDL directly, with no engine: the floor the
// engine's frame is measured against.
void BM_PlainSdlBlits(benchmark::State& state) {
    Scene scene;
    const auto layout = FrameLayout();
    SDL_Surface* back = scene.display.Back();
    for (auto _ : state) {
        SDL_FillRect(back, nullptr, 0);
        for (size_t i = 0; i < layout.size(); ++i) {
            const Layout& l = layout[i];
            SDL_Rect from;
            SDL_Surface* src =
                scene.ImageFor(l.how, int(i))->PatternSurface(l.how == How::Alpha ? 0 : l.pattern, from);
            SDL_Rect to{l.x, l.y, l.w, l.h};
            if (l.how == How::Plain) {
                SDL_BlitSurface(src, &from, back, &to);
            } else if (l.how == How::Stretch) {
                SDL_BlitScaled(src, &from, back, &to);
            } else {
                // The blend mode and alpha are set only around this blit and restored to opaque
                // afterwards. This keeps the shared bubble surface in the same state for every
                // frame.
                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceAlphaMod(src, 128);
                SDL_BlitScaled(src, &from, back, &to);
                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
                SDL_SetSurfaceAlphaMod(src, 255);
            }
        }
    }
}
BENCHMARK(BM_PlainSdlBlits)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vv
