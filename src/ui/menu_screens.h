#pragma once
// Building and tearing down the menu screens' sprites. The main window's
// builders wrap these with the scene name, the edit flags and the session.

#include <string_view>

#include "sprites/picture_list.h"
#include "sprites/sprite.h"
#include "ui/menu_items.h"
#include "ui/menu_state.h"
#include "ui/scenes.h"

namespace vv {

// Where screens are built: the sprite tree's root and the menu pictures.
struct MenuCanvas {
    TSprite* root;
    TPictureCollection& pictures;
};

struct MenuItemPlace {
    const char* picture;
    uint16_t x, y;
};

// Kills a sprite if it is still there and forgets it.
template <class T> void KillRef(SpriteRef<T>& ref) {
    if (T* s = ref.get(); s && !s->IsDead()) s->Kill();
    ref.reset();
}

void KillHighlights(MenuState& menu, int first, int last);

// Removes what the screen named by `scene` built; scenes whose sprites their
// callers remove leave everything as it is.
void RemoveScreenSprites(MenuState& menu, SceneId scene);

// Makes highlight `SelectedItem` the only visible one of slots 1..count.
void ShowOnlySelected(MenuState& menu, int count);

void CreateMainMenuHighlights(const MenuCanvas& c, MenuState& menu);
void CreateOptionsScreen(const MenuCanvas& c, MenuState& menu);
void CreateHiScoresScreen(const MenuCanvas& c, MenuState& menu);
void CreateHelpScreen(const MenuCanvas& c, MenuState& menu);
// Replaces the help page sprite with page `page`.
void ShowHelpPageSprite(const MenuCanvas& c, MenuState& menu, int page);
// Opens the question dialog, replacing one left open.
void CreateQuestionDialog(const MenuCanvas& c, MenuState& menu);

} // namespace vv
