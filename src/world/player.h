#pragma once
// The fish a player steers: inertial swimming inside the sea below the HUD
// band, eating and being eaten, protection and paralysis, and the swallowing
// sequence that ends in a respawn or, with no life left, the skeleton.

#include <cstdint>
#include <string>

#include "sprites/glow.h"
#include "world/remote_track.h"
#include "world/sea_sprite.h"

namespace vv {

class TFish;

class TPlayer : public SeaSprite {
  public:
    // The fish of player `NextPlayerIndex`.
    explicit TPlayer(TSprite* parent);

    void Collide(TSprite* other, bool& stop) override;
    void Render() override;
    void Step(int moveCount) override;

    int32_t SwimFrame = 0;
    bool FacingRight = true;
    bool FacingLeft = false;
    bool LastUp = false;
    bool LastDown = false;
    double SpeedX = 0;
    double SpeedY = 0;
    int32_t LastX = 0, LastY = 0;
    int32_t MoveTicks = 0;
    bool BeingEaten = false;
    bool Eating = false;
    uint8_t EatCount = 0;
    uint8_t GrowCount = 0;
    uint8_t SizeAtDeath = 0;
    uint8_t SizeDivisor = 3;
    uint8_t Colour = 1;
    // The player has told its colour (a mirror fish starts with a guess).
    bool ColourTold = false;
    uint8_t StateTicks = 0;
    uint8_t Lives = 10;
    int8_t NameOffset = 0;
    bool Paralysed = false;
    bool Shown = false;
    bool NudgeRight = false, NudgeLeft = false, NudgeDown = false, NudgeUp = false;
    bool Protected = false;
    uint8_t RoundsWon = 0;
    uint8_t PlayerIndex = 0;
    uint8_t LobbyState = 0;
    int32_t EatenBy = 0;
    std::string StarTag;
    std::string PlayerName;
    int16_t Frags = 0;
    uint32_t PlayerId = 0;
    int32_t Score = 1; // held form: the plain score XOR 1

    // The enemy fish that swallows this one in single player. A handle, so a
    // swallowed fish whose eater has gone stays where it is.
    SpriteRef<TFish> EaterFish;

    // Another player's fish: where its positions say it is, shown smoothly.
    // `X`/`Y` follow it every step, so what is drawn is what can be bitten.
    RemoteTrack Track;
    int32_t TrackedX = 0, TrackedY = 0; // where the track last put the fish
    int32_t ReceivedX = -1;             // the last position's X, -1 before any

    // The light a player's fish swims in, in multiplayer.
    Glow Light;

    bool IsLocal() const { return PlayerIndex == State().LocalIndex; }
    // "Fish" + Colour + "R" (facing right) or "L", with the flags to match.
    void Face(bool right);
    // Centred on the screen at the current divisor, `offset` pixels up and left.
    void Centre(int offset = 0);

  private:
    void FollowTrack();
    void Steer();
    void Swallowing();
    void AdvanceSwim();
};

// Adds `delta` points to a held score, never going below 0.
void AddScore(TPlayer& player, int32_t delta);
// The plain score of a player fish.
inline uint32_t PlainScoreOf(const TPlayer& player) {
    return uint32_t(player.Score) ^ 1u;
}

} // namespace vv
