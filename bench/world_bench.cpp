// The busiest sea frame: 30 enemy fish, 5 hazards, bubbles, seaweed, the HUD
// and the player fish, stepped (with every hit sweep), freed and drawn, with
// the game's own pictures.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "sprites/picture_list.h"
#include "sprites/sprite_engine.h"
#include "world/enemies.h"
#include "world/player.h"
#include "world/rules.h"
#include "world/scenery.h"

namespace vv {
namespace {

// A sea game with nothing but what the sprites ask of it.
class BenchSea final : public SeaContext {
  public:
    // The back surface is a 32-bit RGB888 picture the size of the screen; it is made before the
    // engine's body runs, so SetSurface hands the engine a surface that already exists.
    BenchSea()
        : back(SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888)) {
        engine.SetSurface(back);
    }
    // Sprites are freed (children, then those already dead) while the surface they draw on still
    // exists; the surface goes last.
    ~BenchSea() override {
        engine.FreeChildren();
        engine.FreeDead();
        SDL_FreeSurface(back);
    }

    SDL_Surface* back;
    // The engine gets this sea as its context, so every sprite reaches the sea state, pictures,
    // random numbers and scene through the overrides below.
    TSpriteEngine engine{this};
    TDXImageList menu, game;
    SeaState state;
    SceneId scene = SceneId::Game;
    // A fixed seed makes the spawns repeat from one run to the next.
    Random random{42};
    bool paralysis = false;

    SeaState& Sea() override { return state; }
    SceneId SceneOnShow() const override { return scene; }
    void SetScene(SceneId s) override { scene = s; }
    // Only the Paralysis timer can report running, and only while paralysis is set, which stays
    // false here.
    bool TimerRunning(SeaTimer t) const override { return t == SeaTimer::Paralysis && paralysis; }
    void SetTimerRunning(SeaTimer, bool) override {}
    // Only kRight reads as held; any other input reads as released.
    bool InputHeld(int state) const override { return state == kRight; }
    bool SoundOn() const override { return false; }
    void PlaySound(std::string_view) override {}
    void StopAllSounds() override {}
    TDXImageList& GamePictures() override { return game; }
    TDXImageList& MenuPictures() override { return menu; }
    int RandomBelow(int n) override { return random.Below(n); }
    // The clock stays at zero for the whole run.
    uint64_t NowMs() const override { return 0; }
    void SendGameMessage(uint8_t, uint8_t, int16_t, int32_t) override {}
    void SendPosition(uint16_t, uint16_t) override {}
    bool SessionOpen() const override { return false; }
    bool SessionHost() const override { return false; }
    std::string SessionPlayerName(int) const override { return {}; }
    void ShowCursorState(bool) override {}
    void OpenQuestionDialog() override {}
    int NameTextWidth(std::string_view) override { return 0; }
    TSprite& SpriteRoot() override { return engine; }
};

// Builds every item with Build's default argument, before anything is drawn.
void BuildAll(TDXImageList& list) {
    for (int i = 0; i < list.Items.Count(); ++i)
        list.Items[i].Build();
}

// Only GData.dxg is checked for; if it is missing the benchmark is skipped with an error instead
// of failing.
void BM_BusiestSeaFrame(benchmark::State& st) {
    const std::filesystem::path data = std::filesystem::path(VV_GAME_DIR) / "Data";
    std::error_code ec;
    if (!std::filesystem::exists(data / "GData.dxg", ec)) {
        st.SkipWithError("the game's picture packages are not built");
        return;
    }
    BenchSea sea;
    sea.menu.Items.LoadFromFile((data / "MData.dxg").string());
    sea.game.Items.LoadFromFile((data / "GData.dxg").string());
    BuildAll(sea.menu);
    BuildAll(sea.game);

    // The round is started first, and its settings are then raised to the busiest case.
    StartSinglePlayerSea(sea);
    SeaState& s = sea.state;
    s.Level = 6; // every kind of fish
    s.MaxFishKind = 8;
    s.FishLimit = 30;
    TPlayer& player = *s.LocalFish();
    player.Shown = true;
    player.EatCount = 5;
    player.GrowCount = 1;
    player.SizeDivisor = 8; // too small to eat anything, protected from being eaten
    // Twelve bubble slots; an empty slot is refilled at the top of the next frame.
    SpriteRef<TPuzir> bubbles[12];

    uint8_t frame = 0;
    for (auto _ : st) {
        // Top the sea up as the spawner would, so every frame is the busiest.
        while (s.FishCount < 30)
            AddFish(sea, 0, 0, 0);
        // Fish and hazards killed in the previous frame are replaced before moving, so every timed
        // frame holds 30 fish and 5 hazards.
        while (s.HazardCount < 5)
            AddHazard(sea, 0, 0, 4);
        for (auto& b : bubbles)
            if (!b) b = Spawn<TPuzir>(&sea.engine);
        // The player is reset every frame to protected, zero ticks and the middle of the screen,
        // so movement never carries it away and nothing eats it.
        player.Protected = true;
        player.StateTicks = 0;
        player.X = 400;
        player.Y = 300;
        // The back surface is cleared to black, so each frame is drawn onto a blank picture.
        SDL_FillRect(sea.back, nullptr, 0);
        // The frame counter is a uint8_t, so after 255 it wraps to 0.
        sea.engine.MoveTree(++frame);
        // Dead sprites are freed between moving and drawing: they are not drawn, and their
        // references read as empty for the next top-up.
        sea.engine.FreeDead();
        sea.engine.Draw();
        // Keeps the drawing from being optimized away as unused.
        benchmark::DoNotOptimize(sea.back->pixels);
    }
    // The sprite count is read after the last iteration.
    st.counters["sprites"] = double(sea.engine.SpriteCount);
}
// Times are reported in microseconds.
BENCHMARK(BM_BusiestSeaFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vv
