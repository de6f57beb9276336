#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sprites/errors.h"
#include "sprites/image_sprite.h"
#include "sprites/package.h"
#include "sprites/sprite_engine.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

using fakes::FakeDisplay;

struct Log {
    std::vector<std::string> lines;
    std::string Joined() const {
        std::string s;
        for (const auto& l : lines)
            s += (s.empty() ? "" : " ") + l;
        return s;
    }
};

// A sprite that writes what happens to it into a log, with hooks for the
// test to act from inside its operations.
class Probe : public TSprite {
  public:
    Probe(TSprite* parent, Log& log, std::string name, int x = 0, int y = 0, int size = 10)
        : TSprite(parent), log_(log), name_(std::move(name)) {
        X = x;
        Y = y;
        Width = Height = size;
    }
    ~Probe() override { log_.lines.push_back("free:" + name_); }

    void Collide(TSprite* other, bool& stop) override {
        log_.lines.push_back(name_ + ">" + static_cast<Probe*>(other)->name_);
        if (onCollide) onCollide(other, stop);
    }
    void Render() override { log_.lines.push_back("draw:" + name_); }
    void Step(int moveCount) override {
        log_.lines.push_back("step:" + name_);
        if (onStep) onStep(moveCount);
    }
    bool AcceptsHit(TSprite* other) override { return accepts; }

    std::function<void(int)> onStep;
    std::function<void(TSprite*, bool&)> onCollide;
    bool accepts = true;
    const std::string& Name() const { return name_; }

  private:
    Log& log_;
    std::string name_;
};

struct EngineTest : ::testing::Test {
    Log log; // outlives the sprites, which write to it as they go
    FakeDisplay display;
    TDXSpriteEngine component{nullptr, &display};
    TSpriteEngine& engine = component.Engine();

    Probe* Make(const std::string& name, int x = 0, int y = 0, int z = 0, TSprite* parent = nullptr) {
        Probe* p = Spawn<Probe>(parent ? parent : &engine, log, name, x, y);
        p->SetZ(z);
        return p;
    }
    // One frame as the frame loop runs it.
    void Frame(int moveCount = 1) {
        component.Move(moveCount);
        component.Dead();
        component.Draw();
    }
    std::string Take() {
        std::string s = log.Joined();
        log.lines.clear();
        return s;
    }
};

TEST_F(EngineTest, DrawsInZOrderNewestBeneathAmongEquals) {
    Make("a", 0, 0, 5);
    Make("b", 0, 0, 1);
    Make("c", 0, 0, 5);
    Probe* d = Make("d", 0, 0, 5);
    Make("e", 0, 0, -3);
    component.Draw();
    EXPECT_EQ(Take(), "draw:e draw:b draw:d draw:c draw:a");
    d->SetZ(5); // the same Z: nothing moves
    component.Draw();
    EXPECT_EQ(Take(), "draw:e draw:b draw:d draw:c draw:a");
    d->SetZ(2);
    component.Draw();
    EXPECT_EQ(Take(), "draw:e draw:b draw:d draw:c draw:a");
    d->SetZ(6);
    component.Draw();
    EXPECT_EQ(Take(), "draw:e draw:b draw:c draw:a draw:d");
    d->SetZ(5); // re-inserted beneath its equals
    component.Draw();
    EXPECT_EQ(Take(), "draw:e draw:b draw:d draw:c draw:a");
    EXPECT_EQ(engine.DrawCount, 5);
    // Children keep creation order regardless of Z.
    ASSERT_EQ(engine.ChildCount(), 5);
    EXPECT_EQ(static_cast<Probe*>(engine.Child(3))->Name(), "d");
}

TEST_F(EngineTest, KilledDuringTheMoveIsFreedBeforeTheDraw) {
    Probe* a = Make("a");
    Probe* b = Make("b");
    SpriteRef<Probe> ref = a;
    a->onStep = [&](int) {
        a->Kill();
        a->Kill(); // twice: no further effect
    };
    // Later in the same move the killed sprite is still there to be hit.
    b->onStep = [&](int) { log.lines.push_back("hits:" + std::to_string(b->CheckHits())); };
    EXPECT_EQ(engine.SpriteCount, 2);
    Frame();
    EXPECT_EQ(Take(), "step:a step:b b>a hits:1 free:a draw:b");
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(engine.DeadList().empty());
    EXPECT_EQ(engine.SpriteCount, 1);
    Frame();
    EXPECT_EQ(Take(), "step:b hits:0 draw:b");
}

TEST_F(EngineTest, ASpriteMadeDuringTheMoveWaitsForTheNextMoveButIsDrawn) {
    Probe* a = Make("a");
    a->onStep = [&](int) {
        if (engine.ChildCount() == 1) Make("new");
    };
    Frame();
    EXPECT_EQ(Take(), "step:a draw:new draw:a");
    Frame();
    EXPECT_EQ(Take(), "step:a step:new draw:new draw:a");
}

TEST_F(EngineTest, MoveSkipsSpritesThatCannotMoveWithTheirChildren) {
    Probe* a = Make("a");
    Make("a1", 0, 0, 0, a);
    Make("b");
    component.Move(7);
    EXPECT_EQ(Take(), "step:a step:a1 step:b");
    a->CanMove = false;
    component.Move(8);
    EXPECT_EQ(Take(), "step:b");
}

TEST_F(EngineTest, HitSweepReportsEveryOverlapInChildrenOrder) {
    Probe* s = Make("s", 100, 100);
    Make("left", 91, 100);   // overlaps by one pixel
    Make("touch", 110, 100); // shares only an edge
    Make("below", 105, 109);
    Probe* off = Make("off", 100, 100);
    off->CanCollide = false; // neither it nor its child is tested
    Make("offchild", 0, 0, 0, off);
    Probe* shy = Make("shy", 100, 100);
    shy->accepts = false;
    Probe* dead = Make("dead", 102, 102);
    dead->Kill(); // dead sprites still in the tree are hit too
    EXPECT_EQ(s->CheckHits(), 3);
    EXPECT_EQ(Take(), "s>left s>below s>dead");
    EXPECT_EQ(engine.HitCount, 3);
    EXPECT_EQ(engine.HitSprite, s);
    EXPECT_EQ(engine.HitRect, (TRect{100, 100, 110, 110}));

    s->accepts = false; // the sweeper refuses too
    EXPECT_EQ(s->CheckHits(), 0);
    s->accepts = true;
    s->CanCollide = false;
    EXPECT_EQ(s->CheckHits(), 0);
    s->CanCollide = true;
    s->Kill();
    EXPECT_EQ(s->CheckHits(), 0);
    EXPECT_EQ(Take(), "");
}

TEST_F(EngineTest, HitStopCutsOnlyTheDescentIntoChildren) {
    Probe* s = Make("s", 100, 100);
    Probe* a = Make("a", 100, 100);
    Make("a1", 0, 0, 0, a); // a child at the same place on the screen: (100,100) in the world
    Probe* b = Make("b", 100, 100);
    Make("b1", 0, 0, 0, b);
    EXPECT_EQ(s->CheckHits(), 4);
    EXPECT_EQ(Take(), "s>a s>a1 s>b s>b1");

    // The sweeper dies in its first hit: the rest of the root's children are
    // still reported, their children are not.
    s->onCollide = [&](TSprite*, bool&) { s->Kill(); };
    EXPECT_EQ(s->CheckHits(), 2);
    EXPECT_EQ(Take(), "s>a s>b");
    EXPECT_TRUE(engine.HitStop);
}

TEST_F(EngineTest, HitStopSetByTheHandler) {
    Probe* s = Make("s", 100, 100);
    Probe* a = Make("a", 100, 100);
    Make("a1", 0, 0, 0, a);
    Make("b", 100, 100);
    s->onCollide = [&](TSprite*, bool& stop) { stop = true; };
    EXPECT_EQ(s->CheckHits(), 2);
    EXPECT_EQ(Take(), "s>a s>b");
}

// A peer's message can put a fish at the end of the 32-bit plane: its far
// edge stops there instead of wrapping round, so it still meets what it
// overlaps and is never taken for something on the surface.
TEST_F(EngineTest, SpritesAtTheEndsOfThePlaneKeepTheirBounds) {
    Probe* s = Make("s", INT32_MAX - 5, 100);
    Make("near", INT32_MAX - 8, 100);
    Probe* low = Make("low", INT32_MIN, 300);
    low->Y = INT32_MIN + 3;
    EXPECT_EQ(s->GetBounds(), (TRect{INT32_MAX - 5, 100, INT32_MAX, 110}));
    EXPECT_EQ(low->GetBounds(), (TRect{INT32_MIN, INT32_MIN + 3, INT32_MIN + 10, INT32_MIN + 13}));
    EXPECT_EQ(s->CheckHits(), 1);
    EXPECT_EQ(Take(), "s>near");
    component.Draw();
    EXPECT_EQ(engine.DrawCount, 0);
}

TEST_F(EngineTest, SpritesWhollyOffTheSurfaceAreNotRendered) {
    struct Case {
        const char* name;
        int x, y;
        bool drawn;
    } cases[] = {
        {"inside", 400, 300, true},       {"top-left corner", -9, -9, true}, {"bottom-right", 799, 599, true},
        {"left edge", -10, 300, false},   {"right edge", 800, 300, false},   {"top edge", 400, -10, false},
        {"bottom edge", 400, 600, false}, {"far away", 5000, -5000, false},
    };
    for (const auto& c : cases)
        Make(c.name, c.x, c.y);
    Probe* hidden = Make("hidden", 10, 10);
    hidden->Visible = false;
    Make("hidden child", 0, 0, 0, hidden);
    component.Draw();
    std::string want;
    int count = 0;
    // Equal Z: drawn newest first.
    for (int i = int(std::size(cases)) - 1; i >= 0; --i) {
        if (!cases[i].drawn) continue;
        want += (want.empty() ? "" : " ") + std::string("draw:") + cases[i].name;
        ++count;
    }
    EXPECT_EQ(Take(), want);
    EXPECT_EQ(engine.DrawCount, count);
}

TEST_F(EngineTest, NothingDrawnWhileTheDisplayIsDown) {
    Make("a", 10, 10);
    display.ready = false;
    component.Draw();
    EXPECT_EQ(Take(), "");
    display.ready = true;
    component.Draw();
    EXPECT_EQ(Take(), "draw:a");
    EXPECT_EQ(engine.Surface, display.Back());
    EXPECT_EQ(engine.Width, 800);
    EXPECT_EQ(engine.Height, 600);
    EXPECT_EQ(engine.SurfaceRect, (TRect{0, 0, 800, 600}));
}

TEST_F(EngineTest, ChildOutOfRangeFailsWithTheIndex) {
    Probe* a = Make("a");
    for (int index : {0, 3, -1}) {
        try {
            a->Child(index);
            FAIL() << index;
        } catch (const ESpriteError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Index of the list exceeds the range. (" + std::to_string(index) + ")");
        }
    }
    EXPECT_THROW(engine.Child(1), ESpriteError);
    EXPECT_EQ(engine.Child(0), a);
}

TEST_F(EngineTest, FreeingAParentFreesItsChildrenAndForgetsTheirDeaths) {
    Probe* a = Make("a", 5, 7);
    Probe* a1 = Make("a1", 1, 2, 0, a);
    Probe* a2 = Make("a2", 0, 0, 0, a);
    EXPECT_EQ(a1->WorldX(), 6);
    EXPECT_EQ(a1->WorldY(), 9);
    EXPECT_EQ(a1->GetBounds(), (TRect{6, 9, 16, 19}));
    EXPECT_EQ(a1->Engine(), &engine);
    EXPECT_EQ(engine.SpriteCount, 3);
    SpriteRef<TSprite> child = a2;
    a2->Kill();
    a->Kill();
    EXPECT_EQ(engine.DeadList().size(), 2u);
    component.Dead();
    // The last killed first; its own cleanup runs before its children go, last-made first.
    EXPECT_EQ(Take(), "free:a free:a2 free:a1");
    EXPECT_FALSE(child);
    EXPECT_EQ(engine.SpriteCount, 0);
    EXPECT_EQ(engine.ChildCount(), 0);
}

TEST_F(EngineTest, TheEngineFreesEverythingWhenItGoes) {
    auto own = std::make_unique<TSpriteEngine>();
    Probe* a = Spawn<Probe>(own.get(), log, "a");
    Spawn<Probe>(a, log, "a1");
    a->Kill();
    Spawn<Probe>(own.get(), log, "b");
    own.reset();
    EXPECT_EQ(Take(), "free:b free:a free:a1");
}

struct Game : EngineOwner {
    int score = 0;
};

class Scorer : public TSprite {
  public:
    using TSprite::TSprite;
    void Step(int) override { dynamic_cast<Game*>(Engine()->Owner)->score += 1; }
};

TEST(SpriteEngine, SpritesReachTheirGameThroughTheEngine) {
    Game game;
    TDXSpriteEngine component(&game);
    Spawn<Scorer>(&component.Engine());
    Spawn<Scorer>(&component.Engine());
    component.Move(1);
    EXPECT_EQ(game.score, 2);
}

TEST(ImageSprite, FrameStepping) {
    struct Case {
        int count;
        bool looped;
        int pos;
        double speed;
        int moveCount;
        int wantPos;
        double wantSpeed;
    } cases[] = {
        {4, true, 3, 1.0, 1, 0, 1.0},    // wraps
        {4, true, 0, -1.0, 1, 3, -1.0},  // wraps backwards to a non-negative frame
        {10, true, 0, 0.5, 3, 2, 0.5},   // 1.5 rounds to 2
        {10, true, 0, 0.5, 5, 2, 0.5},   // 2.5 rounds to 2: half to even
        {0, true, 5, 1.0, 1, 0, 1.0},    // no frames
        {4, false, 2, 1.0, 5, 3, 0.0},   // stops on the last frame
        {4, false, 1, -1.0, 5, 0, 0.0},  // stops on the first
        {0, false, 0, 0.0, 200, 0, 0.0}, // the game's default: stays at 0
    };
    TSpriteEngine engine;
    for (const auto& c : cases) {
        TImageSprite* s = Spawn<TImageSprite>(&engine);
        s->FrameCount = c.count;
        s->FrameLooped = c.looped;
        s->FramePos = c.pos;
        s->FrameSpeed = c.speed;
        s->Step(c.moveCount);
        EXPECT_EQ(s->FramePos, c.wantPos) << c.count << " " << c.pos << " " << c.speed;
        EXPECT_EQ(s->FrameSpeed, c.wantSpeed) << c.count << " " << c.pos << " " << c.speed;
        EXPECT_TRUE(s->Transparent);
    }
}

TEST(ImageSprite, RendersItsFrameCentredOnItsBounds) {
    FakeDisplay display;
    TDXImageList images(&display);
    TPictureCollectionItem& item = images.Items.Add();
    Picture p;
    p.width = 6;
    p.height = 2;
    p.pixels = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3}; // three 2x2 patterns
    item.SetPicture(p);
    item.PatternWidth = 2;
    item.Transparent = false;
    images.Items.Initialize();

    TDXSpriteEngine component(nullptr, &display);
    TImageSprite* s = Spawn<TImageSprite>(&component.Engine());
    s->ImageItem = &item;
    s->X = 100;
    s->Y = 50;
    s->Width = 6; // wider than the image: drawn centred
    s->Height = 2;
    s->FrameStart = 1;
    s->FramePos = 1;
    display.Clear(0xABCDEF);
    component.Draw();
    EXPECT_EQ(display.Pixel(101, 50), 0xABCDEFu);
    EXPECT_EQ(display.Pixel(102, 50), 3u);
    EXPECT_EQ(display.Pixel(103, 51), 3u);
    EXPECT_EQ(display.Pixel(104, 50), 0xABCDEFu);
    s->FramePos = 2; // pattern 3 does not exist: nothing drawn
    display.Clear(0);
    component.Draw();
    EXPECT_EQ(display.Pixel(102, 50), 0u);
}

} // namespace
} // namespace vv
