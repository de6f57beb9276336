#include "support/sea_fixture.h"

#include <filesystem>
#include <string>

#include "sprites/package.h"
#include "world/scenes.h"

namespace vv::test {

namespace {
Picture Solid(int w, int h, uint32_t rgb) {
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), rgb);
    return p;
}

// One stand-in picture: the list it belongs to, its name, pattern size and pixels.
struct StandIn {
    bool menu;
    std::string name;
    Picture picture;
    int pw = 0, ph = 0;
};

// A strip of `count` patterns, each in its own colour.
Picture Strip(int pw, int ph, int count, uint32_t (*colour)(int, bool, int), int kind, bool right) {
    Picture p = Solid(pw * count, ph, 0);
    for (int f = 0; f < count; ++f)
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                p.pixels[size_t(y) * size_t(p.width) + size_t(f * pw + x)] = colour(kind, right, f);
    return p;
}

uint32_t ObjColour(int kind, bool, int pattern) {
    return uint32_t(0x800000 + kind * 0x100000 / 8) | uint32_t(0x20 + pattern * 0x20) << 8 | 0x40;
}
} // namespace

uint32_t FishColour(int kind, bool right, int pattern) {
    return uint32_t(kind * 28) << 16 | uint32_t(60 + pattern * 40) << 8 | (right ? 0xC8u : 0x64u);
}

namespace {
std::vector<StandIn> StandIns() {
    std::vector<StandIn> v;
    for (int k = 1; k <= 8; ++k) {
        v.push_back({false, "Fish" + std::to_string(k) + "R", Strip(kFishW, kFishH, 5, FishColour, k, true),
                     kFishW, kFishH});
        v.push_back({false, "Fish" + std::to_string(k) + "L", Strip(kFishW, kFishH, 5, FishColour, k, false),
                     kFishW, kFishH});
    }
    for (int k = 1; k <= 6; ++k)
        v.push_back({false, "Obj" + std::to_string(k), Strip(kObjSide, kObjSide, 5, ObjColour, k, true),
                     kObjSide, kObjSide});
    v.push_back({false, "Puzir", Solid(10, 10, 0x80C0F0)});
    v.push_back({false, "Puziri", Solid(12, 16, 0x90D0F0)});
    for (int k = 1; k <= 3; ++k)
        v.push_back({false, "Vodorosl" + std::to_string(k), Solid(80, 60, 0x208020 + uint32_t(k)), 20, 60});
    v.push_back({false, "Skelet", Solid(kSkeletW, kSkeletH, 0xDDDDDD)});
    v.push_back({false, "Lifes", Solid(kLifeW, kLifeH, kLifeColour)});
    v.push_back({false, "Sklt1", Solid(kSklt1W, kSklt1H, kSklt1Colour)});
    v.push_back({false, "Sklt2", Solid(20, 20, kSklt2Colour)});
    v.push_back({false, "MParalich", Solid(30, 30, kMParalichColour)});
    v.push_back({false, "Paralich", Solid(30, 30, kParalichColour)});
    v.push_back({true, "FonGame1", Solid(16, 12, 0x102040)});
    v.push_back({true, "FonGame2", Solid(16, 12, 0x104020)});
    v.push_back({true, "FonMenu", Solid(16, 12, 0x101010)});
    v.push_back({true, "Table", Solid(20, 20, kTableColour)});
    return v;
}

// A RIFF WAVE of a few 8-bit samples.
std::vector<uint8_t> TinyWave() {
    std::vector<uint8_t> w;
    auto put = [&](const char* s) { w.insert(w.end(), s, s + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    const uint32_t samples = 16;
    put("RIFF");
    u32(36 + samples);
    put("WAVE");
    put("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    put("data");
    u32(samples);
    w.insert(w.end(), samples, uint8_t(128));
    return w;
}
} // namespace

void WriteSeaPackages(const std::filesystem::path& gameFolder) {
    PicturePackage menu, game;
    for (const StandIn& p : StandIns()) {
        PictureRecord r;
        r.Name = p.name;
        r.PatternWidth = p.pw;
        r.PatternHeight = p.ph;
        r.data = DibPictureData(p.picture);
        (p.menu ? menu : game).items.push_back(std::move(r));
    }
    SoundPackage sounds;
    for (const char* name : {"Beep", "Ham1", "Ham2", "Ham3", "Die", "Big", "Aaaa", "Over", "Level"})
        sounds.items.push_back({name, TinyWave(), false, 0});
    std::filesystem::create_directories(gameFolder / "Data");
    std::filesystem::create_directories(gameFolder / "Sound");
    WriteFileBytes((gameFolder / "Data" / "MData.dxg").string(), WritePicturePackage(menu));
    WriteFileBytes((gameFolder / "Data" / "GData.dxg").string(), WritePicturePackage(game));
    WriteFileBytes((gameFolder / "Sound" / "GSnd.dxg").string(), WriteSoundPackage(sounds));
}

void RecordingLink::SendToAll(std::span<const uint8_t> bytes) {
    if (auto m = DecodeGameMessage(bytes))
        games.push_back(*m);
    else if (auto p = DecodePositionMessage(bytes))
        positions.push_back(*p);
}

int RecordingLink::Count(uint8_t kind) const {
    int n = 0;
    for (const GameMessage& m : games)
        n += m.Kind == kind;
    return n;
}

namespace {
bool BuiltArtPresent() {
#ifdef VV_GAME_DIR
    const std::filesystem::path game(VV_GAME_DIR);
    std::error_code ec;
    return std::filesystem::exists(game / "Data" / "GData.dxg", ec) &&
           std::filesystem::exists(game / "Data" / "MData.dxg", ec) &&
           std::filesystem::exists(game / "Sound" / "GSnd.dxg", ec);
#else
    return false;
#endif
}

Harness::Options SeaOptions(uint32_t seed, bool builtArt) {
    Harness::Options o;
    o.seed = seed;
    o.linkGameData = builtArt;
    o.settings->MusicOn = 0;
    o.create = false;
    return o;
}
} // namespace

SeaGame::SeaGame(uint32_t seed, bool builtArt)
    : usesBuiltArt(builtArt && BuiltArtPresent()), h(SeaOptions(seed, usesBuiltArt)), f(h.form()),
      s(h.form().world) {
    if (!usesBuiltArt) WriteSeaPackages(h.folder());
    f.FormCreate();
}

TPlayer& SeaGame::StartSingle() {
    StartSinglePlayerSea(f);
    EndPause();
    return *s.LocalFish();
}

void SeaGame::EndPause() {
    f.Timer2.SetEnabled(false);
    if (TPlayer* p = s.LocalFish()) p->Shown = true;
    f.Scene = std::string(sea_scene::Game);
    s.RoundIntro = false;
}

RecordingLink& SeaGame::Record(bool host) {
    recording = std::make_unique<RecordingLink>();
    recording->host = host;
    f.net.link = recording.get();
    return *recording;
}

void SeaGame::Step(int moveCount) {
    f.DXSpriteEngine1.Move(moveCount);
    f.DXSpriteEngine1.Dead();
}

void SeaGame::Draw() {
    SDL_Surface* back = h.display().Back();
    SDL_FillRect(back, nullptr, 0);
    f.DXSpriteEngine1.Draw();
}

TPlayer& SeaGame::AddPlayer(uint8_t index) {
    s.NextPlayerIndex = index;
    auto* p = Spawn<TPlayer>(&f.SpriteRoot());
    s.PlayerFish[index] = p;
    return *p;
}

} // namespace vv::test
