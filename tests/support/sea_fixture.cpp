/*
 * Fills a game's picture lists with solid-coloured pictures under the sea's names, records the
 * messages the game sends, and drives a headless game for tests. SeaGame builds a Harness with the
 * given seed and music off, clears the start-up sprites, then loads either the built picture
 * packages or the generated ones. StartSingle, EndPause, Step, Draw and AddPlayer then act
 * directly on the form and its world. Record swaps the form's session link for a RecordingLink,
 * which decodes each broadcast as a game or position message.
 */
#include "support/sea_fixture.h"

#include <filesystem>
#include <string>

#include "ui/scenes.h"

namespace vv::test {

namespace {
Picture Solid(int w, int h, uint32_t rgb) {
    Picture p;
    p.width = w;
    p.height = h;
    // Pixels are stored row-major: width times height values, all the same 0xRRGGBB. The size_t
    // casts keep the product out of int arithmetic.
    p.pixels.assign(size_t(w) * size_t(h), rgb);
    return p;
}

// Sets the name, pattern size and picture, then calls Build. pw and ph stay 0 for pictures added
// without a pattern size.
void Add(TDXImageList& list, const std::string& name, Picture picture, int pw = 0, int ph = 0) {
    TPictureCollectionItem& item = list.Items.Add();
    item.SetName(name);
    item.PatternWidth = pw;
    item.PatternHeight = ph;
    item.SetPicture(std::move(picture));
    item.Build();
}

// A strip of `count` patterns, each in its own colour.
Picture Strip(int pw, int ph, int count, uint32_t (*colour)(int, bool, int), int kind, bool right) {
    // Pattern f fills columns f*pw through f*pw+pw-1 of the strip; for example, with pw 60,
    // pattern 2 starts at x 120.
    Picture p = Solid(pw * count, ph, 0);
    for (int f = 0; f < count; ++f)
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                p.pixels[size_t(y) * size_t(p.width) + size_t(f * pw + x)] = colour(kind, right, f);
    return p;
}

// The facing argument is ignored. Red grows with kind, green with pattern, and blue is always
// 0x40. For example, kind 1 gives red 0x82 and kind 6 gives 0x8C; pattern 0 gives green 0x20 and
// pattern 4 gives 0xA0.
uint32_t ObjColour(int kind, bool, int pattern) {
    return uint32_t(0x800000 + kind * 0x100000 / 8) | uint32_t(0x20 + pattern * 0x20) << 8 | 0x40;
}
} // namespace

// Red is kind*28, green is 60+pattern*40, and blue is 0xC8 facing right or 0x64 facing left, so
// each kind, facing and pattern added here differs. For example, kind 2, right, pattern 1 gives
// 0x3864C8.
uint32_t FishColour(int kind, bool right, int pattern) {
    return uint32_t(kind * 28) << 16 | uint32_t(60 + pattern * 40) << 8 | (right ? 0xC8u : 0x64u);
}

// Eight fish kinds each get right- and left-facing strips of five patterns, and six hazard kinds
// get one strip each. Every other name gets one solid picture; only the three Vodorosl pictures
// also get a 20 by 60 pattern size.
void AddSeaPictures(TForm1& form) {
    for (int k = 1; k <= 8; ++k) {
        Add(form.GameImgs, "Fish" + std::to_string(k) + "R", Strip(kFishW, kFishH, 5, FishColour, k, true),
            kFishW, kFishH);
        Add(form.GameImgs, "Fish" + std::to_string(k) + "L", Strip(kFishW, kFishH, 5, FishColour, k, false),
            kFishW, kFishH);
    }
    for (int k = 1; k <= 6; ++k)
        Add(form.GameImgs, "Obj" + std::to_string(k), Strip(kObjSide, kObjSide, 5, ObjColour, k, true),
            kObjSide, kObjSide);
    Add(form.GameImgs, "Puzir", Solid(10, 10, 0x80C0F0));
    Add(form.GameImgs, "Puziri", Solid(12, 16, 0x90D0F0));
    for (int k = 1; k <= 3; ++k)
        Add(form.GameImgs, "Vodorosl" + std::to_string(k), Solid(80, 60, 0x208020 + uint32_t(k)), 20, 60);
    Add(form.GameImgs, "Skelet", Solid(kSkeletW, kSkeletH, 0xDDDDDD));
    Add(form.GameImgs, "Lifes", Solid(kLifeW, kLifeH, kLifeColour));
    Add(form.GameImgs, "Sklt1", Solid(kSklt1W, kSklt1H, kSklt1Colour));
    Add(form.GameImgs, "Sklt2", Solid(20, 20, kSklt2Colour));
    Add(form.GameImgs, "MParalich", Solid(30, 30, kMParalichColour));
    Add(form.GameImgs, "Paralich", Solid(30, 30, kParalichColour));
    Add(form.DXImageList1, "FonGame1", Solid(16, 12, 0x102040));
    Add(form.DXImageList1, "FonGame2", Solid(16, 12, 0x104020));
    Add(form.DXImageList1, "FonMenu", Solid(16, 12, 0x101010));
    Add(form.DXImageList1, "Table", Solid(20, 20, kTableColour));
}

void RecordingLink::SendToAll(std::span<const uint8_t> bytes) {
    // A game message is tried first. Bytes that decode as neither kind are dropped.
    if (auto m = DecodeGameMessage(bytes))
        games.push_back(*m);
    else if (auto p = DecodePositionMessage(bytes))
        positions.push_back(*p);
}

// Counts game messages only; position messages are never included.
int RecordingLink::Count(uint8_t kind) const {
    int n = 0;
    for (const GameMessage& m : games)
        n += m.Kind == kind;
    return n;
}

namespace {
// Music is switched off in the settings the harness starts with.
Harness::Options SeaOptions(uint32_t seed) {
    Harness::Options o;
    o.seed = seed;
    o.settings->MusicOn = 0;
    return o;
}
} // namespace

// h is declared before f and s, so the harness exists when they bind to its form and world.
SeaGame::SeaGame(uint32_t seed, bool builtArt) : h(SeaOptions(seed)), f(h.form()), s(h.form().world) {
    // An empty sea: the main menu built at start-up goes.
    f.DXSpriteEngine1.Engine().FreeChildren();
    // Built art is used only when it is asked for and both packages load. Otherwise the generated
    // pictures are added.
    usesBuiltArt = builtArt && LoadBuiltPictures(f);
    if (!usesBuiltArt) AddSeaPictures(f);
}

bool LoadBuiltPictures(TForm1& form) {
#ifdef VV_GAME_DIR
    // Both packages must exist before either is loaded, so a partial build loads nothing. A
    // filesystem error makes exists report false.
    const std::filesystem::path data = std::filesystem::path(VV_GAME_DIR) / "Data";
    std::error_code ec;
    if (!std::filesystem::exists(data / "GData.dxg", ec) || !std::filesystem::exists(data / "MData.dxg", ec))
        return false;
    form.DXImageList1.Items.LoadFromFile((data / "MData.dxg").string());
    form.GameImgs.Items.LoadFromFile((data / "GData.dxg").string());
    return true;
#else
    (void)form;
    return false;
#endif
}

// Returns the world's local fish once the start has run and the pause has ended.
TPlayer& SeaGame::StartSingle() {
    StartSinglePlayerSea(f);
    EndPause();
    return *s.LocalFish();
}

void SeaGame::EndPause() {
    // Disables the pause timer, shows the local fish if there is one, switches the scene to play,
    // and ends the round intro.
    f.Timer2.SetEnabled(false);
    if (TPlayer* p = s.LocalFish()) p->Shown = true;
    f.Scene = std::string(scene::Game);
    s.RoundIntro = false;
}

RecordingLink& SeaGame::Record(bool host) {
    // Each call replaces the previous recorder, and the messages it held are lost with it.
    recording_ = std::make_unique<RecordingLink>();
    recording_->host = host;
    f.net.link = recording_.get();
    return *recording_;
}

void SeaGame::Step(int moveCount) {
    // Dead runs after Move, so sprites killed during the step are freed in the same call.
    f.DXSpriteEngine1.Move(moveCount);
    f.DXSpriteEngine1.Dead();
}

void SeaGame::Draw() {
    SDL_Surface* back = h.display().Back();
    // The surface is filled with 0 first, so pixels that no sprite covers read back as black and
    // every colour read comes from this frame.
    SDL_FillRect(back, nullptr, 0);
    f.DXSpriteEngine1.Draw();
}

TPlayer& SeaGame::AddPlayer(uint8_t index) {
    // The index is stored before Spawn, and the new player is then placed in that slot of
    // PlayerFish.
    s.NextPlayerIndex = index;
    auto* p = Spawn<TPlayer>(&f.SpriteRoot());
    s.PlayerFish[index] = p;
    return *p;
}

} // namespace vv::test
