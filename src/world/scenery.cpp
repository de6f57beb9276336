#include "world/scenery.h"

#include "ui/scenes.h"
#include "world/sea_math.h"

namespace vv {

namespace {
struct WeedPlace {
    const char* picture;
    int32_t x, y;
};
// Three seaweeds per background variant, at their pictures' top-left corners.
constexpr WeedPlace kWeeds[3][3] = {
    {{"Vodorosl1", -8, 437}, {"Vodorosl2", 413, 482}, {"Vodorosl1", 796, 588}},
    {{"Vodorosl1", 159, 432}, {"Vodorosl1", 286, 435}, {"Vodorosl3", 603, 368}},
    {{"Vodorosl3", 10, 371}, {"Vodorosl1", 409, 445}, {"Vodorosl3", 675, 378}},
};
} // namespace

TFon::TFon(TSprite* parent, const std::string& name) : SeaSprite(parent) {
    SeaContext& sea = Sea();
    SeaState& s = State();
    // The host draws the sea for everyone; the others use the variant it sent.
    if (sea.SessionOpen() && sea.SessionHost()) s.BackgroundVariant = uint8_t(sea.RandomBelow(3));
    const int v = s.BackgroundVariant <= 2 ? s.BackgroundVariant : 0;
    const bool game = name == "Game";
    UseMenuPicture(game ? (v == 1 ? "FonGame2" : "FonGame1") : name);
    X = Y = 0;
    SetZ(-10);
    if (!game) return;
    for (int i = 0; i < 3; ++i) {
        const WeedPlace& w = kWeeds[v][i];
        Seaweed[size_t(i)] = Spawn<TVodorosl>(&sea.SpriteRoot(), w.x, w.y, w.picture);
    }
}

void TFon::KillWithSeaweed() {
    for (auto& weed : Seaweed)
        if (TVodorosl* w = weed.get()) w->Kill();
    Kill();
}

TVodorosl::TVodorosl(TSprite* parent, int32_t x, int32_t y, const std::string& picture) : SeaSprite(parent) {
    UseGamePicture(picture);
    X = x;
    Y = y;
    FrameCount = ImageItem->PatternCount();
    FrameLooped = true;
    FrameDelay = uint8_t(Sea().RandomRange(5, 9));
    SetZ(-5);
}

void TVodorosl::Step(int moveCount) {
    // moveCount is the 8-bit frame counter: each weed sways on the frames that
    // are multiples of its own delay, twice in a row at the wrap.
    if (Sea().TimerRunning(SeaTimer::Pause)) return;
    if (FrameDelay == 0 || moveCount % FrameDelay != 0) return;
    if (FramePos < FrameCount - 1)
        ++FramePos;
    else
        FramePos = 0;
}

TPuzir::TPuzir(TSprite* parent) : SeaSprite(parent) {
    SeaContext& sea = Sea();
    UseGamePicture(sea.RandomBelow(2) == 0 ? "Puziri" : "Puzir");
    X = sea.RandomRange(20, 779);
    Y = 540;
    SetZ(-6);
    HomeX = uint16_t(X);
    Wobble = uint8_t(sea.RandomRange(3, 9));
    Drift = 1;
    SpawnLevel = int16_t(State().Level);
    Rise = uint8_t(sea.RandomRange(1, 3));
}

void TPuzir::Step(int /*moveCount*/) {
    SeaContext& sea = Sea();
    if (sea.TimerRunning(SeaTimer::Pause)) return;
    if (!SeaLive() || State().Level != uint16_t(SpawnLevel)) {
        Kill();
        return;
    }
    if (X >= HomeX + Wobble)
        Drift = -1;
    else if (X <= HomeX - Wobble)
        Drift = 1;
    X += Drift;
    Y -= Rise;
    // It bursts on reaching the HUD band.
    if (Y <= 90) Kill();
}

TSkelet::TSkelet(TSprite* parent) : SeaSprite(parent) {
    UseGamePicture("Skelet");
    X = 450 - Rounded(double(Width) / 2);
    Y = 600;
    SetZ(10);
}

void TSkelet::Step(int /*moveCount*/) {
    // Rises whatever the pause or scene, to the middle of the screen.
    Y -= 10;
    if (Y > 300 - double(Height) / 2) return;
    SeaContext& sea = Sea();
    SeaState& s = State();
    sea.SetScene(SceneId::GameOver2);
    sea.PlaySound("Over");
    sea.OpenQuestionDialog();
    s.ExitConfirmed = true;
    s.PauseFlag = true;
    sea.SetTimerRunning(SeaTimer::Pause, true);
    sea.SetTimerRunning(SeaTimer::GameOver, true);
    Kill();
}

} // namespace vv
