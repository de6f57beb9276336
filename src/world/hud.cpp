/*
 * HUD icons draw through HudSprite::Render, which kills an icon once the scene is neither the game
 * nor its exit question and otherwise hands each DrawHud the local fish. Each icon repeats or
 * shows its picture at fixed spots from the local fish's counts. TTable draws the results panel
 * translucently while Visible.
 */
#include "world/hud.h"

#include "ui/scenes.h"
#include "world/player.h"

namespace vv {

void HudSprite::Render() {
    // The HUD goes with the game. Once killed it draws nothing more: the
    // player fish it reads may already be gone.
    if (IsDead()) return;
    if (!InScene(SceneId::Game) && !InScene(SceneId::ExitGame)) {
        Kill();
        return;
    }
    if (!ImageItem || !Engine() || !Engine()->Surface) return;
    DrawHud(Engine()->Surface, State().LocalFish());
}

TLifes::TLifes(TSprite* parent) : HudSprite(parent) {
    UseGamePicture("Lifes");
    X = 238;
    Y = 20;
    SetZ(10);
}

void TLifes::DrawHud(SDL_Surface* surface, const TPlayer* local) {
    if (!Visible || !State().SinglePlayer || !local) return;
    // With three lives the hearts go at x 170, 220 and 270.
    for (int i = 1; i <= local->Lives; ++i)
        ImageItem->Draw(surface, 120 + 50 * i, 20, 0);
}

TSklt1::TSklt1(TSprite* parent) : HudSprite(parent) {
    UseGamePicture("Sklt1");
    X = 338;
    Y = 7;
    SetZ(10);
}

void TSklt1::DrawHud(SDL_Surface* surface, const TPlayer* local) {
    if (!Visible || !local) return;
    // One icon per prey eaten, 21 pixels apart from x 339.
    for (int i = 1; i <= local->EatCount; ++i)
        ImageItem->Draw(surface, 318 + 21 * i, 7, 0);
}

TSklt2::TSklt2(TSprite* parent) : HudSprite(parent) {
    UseGamePicture("Sklt2");
    X = 369;
    Y = 28;
    SetZ(10);
}

void TSklt2::DrawHud(SDL_Surface* surface, const TPlayer* local) {
    // The growth digit beside it is written with the scene's texts.
    if (!local || local->GrowCount < 1) return;
    ImageItem->Draw(surface, 369, 28, 0);
}

TBonus::TBonus(TSprite* parent) : HudSprite(parent) {
    UseGamePicture("MParalich");
    X = 669;
    Y = 20;
    SetZ(10);
}

void TBonus::DrawHud(SDL_Surface* surface, const TPlayer* local) {
    // Shown while the enemies' paralysis timer runs or the local fish itself is paralysed;
    // ShowPicture chooses which picture.
    if (!Sea().TimerRunning(SeaTimer::Paralysis) && !(local && local->Paralysed)) return;
    ImageItem->Draw(surface, 550, 3, 0);
}

TTable::TTable(TSprite* parent) : SeaSprite(parent) {
    UseMenuPicture("Table");
    X = 30;
    Y = 90;
    Visible = false;
    SetZ(10);
}

void TTable::Render() {
    if (!Visible || !ImageItem || !Engine() || !Engine()->Surface) return;
    // Drawn into the fixed rectangle from (50, 90) to (750, 490) with alpha 200.
    ImageItem->DrawAlpha(Engine()->Surface, {50, 90, 750, 490}, 0, 200);
}

} // namespace vv
