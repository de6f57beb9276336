#pragma once
// A headless game with small stand-in pictures under every name the sea
// uses, in solid colours a test can read back from the back surface, and a
// session link that records what the game broadcasts.

#include <cstdint>
#include <memory>
#include <vector>

#include "net/game_message.h"
#include "support/harness.h"
#include "world/enemies.h"
#include "world/hud.h"
#include "world/player.h"
#include "world/rules.h"
#include "world/scenery.h"
#include "world/sea_math.h"

namespace vv::test {

inline constexpr int kFishW = 60, kFishH = 40; // every fish pattern, 5 patterns
inline constexpr int kObjSide = 40;            // every hazard pattern, 5 patterns
inline constexpr int kLifeW = 20, kLifeH = 15;
inline constexpr int kSklt1W = 15, kSklt1H = 10;
inline constexpr int kSkeletW = 100, kSkeletH = 80;

// The solid colour of each stand-in picture (0xRRGGBB).
uint32_t FishColour(int kind, bool right, int pattern);
inline constexpr uint32_t kLifeColour = 0x20E040;
inline constexpr uint32_t kSklt1Colour = 0xE0E0E0;
inline constexpr uint32_t kSklt2Colour = 0xC0A020;
inline constexpr uint32_t kMParalichColour = 0x4060F0;
inline constexpr uint32_t kParalichColour = 0xF04060;
inline constexpr uint32_t kTableColour = 0xF0F0F0;

void AddSeaPictures(TForm1& form);
// Loads the built game's picture packages into the game; false (and nothing
// loaded) when they have not been built.
bool LoadBuiltPictures(TForm1& form);

// Records the game's broadcasts; open, and the host when asked.
class RecordingLink final : public SessionLink {
  public:
    bool open = true;
    bool host = false;
    std::vector<GameMessage> games;
    std::vector<PositionMessage> positions;
    bool IsOpen() const override { return open; }
    bool IsHost() const override { return host; }
    void SendToAll(std::span<const uint8_t> bytes) override;
    int Count(uint8_t kind) const;
};

class SeaGame {
    // Made before the game and gone after it: the game's message link may
    // point here to the end.
    std::unique_ptr<RecordingLink> recording_;

  public:
    // `builtArt` uses the game's own picture packages when they are built.
    explicit SeaGame(uint32_t seed = 1, bool builtArt = false);
    bool usesBuiltArt = false;

    Harness h;
    TForm1& f;
    SeaState& s;

    // Single player from level 1 with the intro over: the fish shown, play running.
    TPlayer& StartSingle();
    // Ends the pause as its timer would.
    void EndPause();
    // Replaces the closed session link with a recording one.
    RecordingLink& Record(bool host = false);
    // Steps every sprite once with the given move count, then frees the dead.
    void Step(int moveCount = 1);
    // Clears the back surface and draws every sprite on it.
    void Draw();
    // One whole frame: step, free, draw onto a cleared back surface, spawn.
    void Frame() { h.frames(1); }
    // Player fish `index` for a multiplayer test, already placed.
    TPlayer& AddPlayer(uint8_t index);
};

} // namespace vv::test
