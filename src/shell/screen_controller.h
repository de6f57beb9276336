#pragma once
// What a group of screens does with the player's input. The form does what
// every screen shares (the dialog guard, the step of a navigation key, the
// key sum, the questions' Y and N, the display toggle, typed fields, the
// pointer's hover rule) and hands the rest to the controller of the scene on
// show: the menus, the lobby or the game.

#include "ui/hit_boxes.h"
#include "ui/menu_nav.h"

namespace vv {

class TForm1;

class ScreenController {
  public:
    explicit ScreenController(TForm1& form) : form_(form) {}
    ScreenController(const ScreenController&) = delete;
    ScreenController& operator=(const ScreenController&) = delete;
    virtual ~ScreenController() = default;

    // The pointer moved to (x, y); `hit` is what the menus' boxes made of
    // it, which the screen may change before the highlight follows it.
    virtual void PointerMoved(int /*x*/, int /*y*/, HitResult& /*hit*/) {}
    // Any key, before the form's own steps; true when the key ends there.
    virtual bool KeyFirst(int /*key*/) { return false; }
    // Up or Down has moved the selection by `step` (the beep already sounded).
    virtual void Navigated(const NavStep& /*step*/) {}
    // Escape; true when the key ends there.
    virtual bool Escape() { return false; }
    // A key after Escape and the display toggle: the screen's own keys.
    virtual void Key(int /*key*/) {}
    // Enter or Space with `item` selected; false leaves it to Click, as if
    // the item were clicked without the pointer on it.
    virtual bool Enter(int /*item*/) { return false; }
    // The selected item activated: a click the hover rule let through, or
    // Enter on a screen that takes it as one.
    virtual void Click(int /*item*/) {}

  protected:
    TForm1& form_;
};

} // namespace vv
