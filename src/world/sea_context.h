#pragma once
// What the sea-world sprites need of the game around them. The main window
// implements it; a sprite finds it through its engine's owner, so nothing in
// the world reaches up into the shell and several games can share a process.

#include <cstdint>
#include <string>
#include <string_view>

#include "sprites/picture_list.h"
#include "sprites/sprite_engine.h"
#include "ui/scenes.h"
#include "world/sea_state.h"

namespace vv {

// The main window's interval timers as the sea world knows them.
enum class SeaTimer { Paralysis = 1, Pause = 2, GameOver = 3 };

class SeaContext : public EngineOwner {
  public:
    virtual SeaState& Sea() = 0;
    virtual SceneId SceneOnShow() const = 0;
    virtual void SetScene(SceneId scene) = 0;

    virtual bool TimerRunning(SeaTimer timer) const = 0;
    virtual void SetTimerRunning(SeaTimer timer, bool on) = 0;

    // Input states of the local player (kUp, kDown, kLeft, kRight).
    virtual bool InputHeld(int state) const = 0;

    virtual bool SoundOn() const = 0;
    // Plays the named effect while sound is on; an unknown name plays nothing.
    virtual void PlaySound(std::string_view name) = 0;
    virtual void StopAllSounds() = 0;

    virtual TDXImageList& GamePictures() = 0;
    virtual TDXImageList& MenuPictures() = 0;
    // Uniform in 0 .. n-1 from the game's one generator.
    virtual int RandomBelow(int n) = 0;
    // The game's clock, in ms: other players' fish are shown by it between
    // the positions that come in.
    virtual uint64_t NowMs() const = 0;

    virtual void SendGameMessage(uint8_t kind, uint8_t argument, int16_t value16, int32_t value32) = 0;
    virtual void SendPosition(uint16_t x, uint16_t y) = 0;
    virtual bool SessionOpen() const = 0;
    virtual bool SessionHost() const = 0;
    // The transport's name of the player at `index` (Windows-1251), empty when unknown.
    virtual std::string SessionPlayerName(int index) const = 0;

    virtual void ShowCursorState(bool show) = 0;
    // Opens the question dialog ("Qtns") over the sea: at game over.
    virtual void OpenQuestionDialog() = 0;
    // Width in pixels of a player's name in the label font.
    virtual int NameTextWidth(std::string_view cp1251) = 0;

    // The parent every sea sprite is made under.
    virtual TSprite& SpriteRoot() = 0;

    // A random integer a..b inclusive.
    int RandomRange(int a, int b) { return a + RandomBelow(b - a + 1); }
};

// The game a sprite under `parent` belongs to; throws std::logic_error when
// the engine's owner is not a sea game.
SeaContext& SeaOf(TSprite* parent);

} // namespace vv
