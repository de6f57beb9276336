#pragma once
// The menu screens' input: the main menu, the options, the high scores, the
// help pages, and the questions asked over them ("Exit?", "Clear?", a
// finished game's name entry and its "Send").

#include "shell/screen_controller.h"

namespace vv {

class MenusController final : public ScreenController {
  public:
    using ScreenController::ScreenController;

    void Navigated(const NavStep& step) override;
    bool Escape() override;
    bool Enter(int item) override;
    void Click(int item) override;

  private:
    void ClickMainMenu(int item);
    void ClickOptions(int item);
    void EnterOptions(int item);
    void ClickHighScores(int item);
    void ClickHelp(int item);
    // "Exit?" and "Clear?" answered, by key or click.
    void AnswerExit(bool yes);
    void AnswerClear(bool yes);
};

} // namespace vv
