// Pictures of every single-player scene for the README and for looking at by
// eye. Not part of the suite's checks: run with
//   vodovorot_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// and the PNGs land in $VV_SCREENSHOT_DIR (default: the current folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/cp1251.h"
#include "ui/scenes.h"
#include "support/harness.h"
#include "world/player.h"

namespace vv {
namespace {

using test::Harness;

TEST(Screenshots, DISABLED_EverySinglePlayerScene) {
    const char* dir = std::getenv("VV_SCREENSHOT_DIR");
    const std::filesystem::path out = dir ? dir : ".";
    struct Shot {
        const char* file;
        std::function<void(Harness&)> setUp;
    } shots[] = {
        {"menu", [](Harness&) {}},
        {"menu-credit", [](Harness& h) { h->text.KeySum = 188; }},
        {"options",
         [](Harness& h) {
             h->menu.SelectedItem = 2;
             h->BuildOptions();
             h->menu.SelectedItem = 4;
             h->ShowSelectedHighlight();
             h->text.EditAddText = true;
             h->Settings.AddText.Assign(Utf8ToCp1251("Привет"));
         }},
        {"highscores",
         [](Harness& h) {
             h->menu.SelectedItem = 3;
             h->BuildHighScores();
         }},
        {"clear",
         [](Harness& h) {
             h->BuildHighScores();
             h->AskQuestion(scene::Clear);
         }},
        {"help-1", [](Harness& h) { h->BuildHelp(); }},
        {"help-6",
         [](Harness& h) {
             h->BuildHelp();
             h->ShowHelpPage(6);
         }},
        {"exit", [](Harness& h) { h->AskQuestion(scene::Exit); }},
        {"level-intro", [](Harness& h) { h->StartGame(); }},
        {"in-game",
         [](Harness& h) {
             h->StartGame();
             h.advance(2100);
             h.key_down(vk::Right);
             h.frames(90);
             h.key_up(vk::Right);
             h.key_down(vk::Down);
             h.frames(60);
             h.key_up(vk::Down);
             h.frames(900); // long enough for the sea to fill with fish
         }},
        {"pause",
         [](Harness& h) {
             h->StartGame();
             h.advance(2100);
             h->world.PauseFlag = true;
             h->Timer2.SetEnabled(true);
         }},
        {"exit-game",
         [](Harness& h) {
             h->StartGame();
             h.advance(2100);
             h->EndGame();
         }},
        {"game-over",
         [](Harness& h) {
             h->StartGame();
             h.advance(2100);
             h->Scene = std::string(scene::GameOver2);
         }},
        {"enter-name",
         [](Harness& h) {
             h->StartGame();
             h->world.ExitConfirmed = true;
             h->world.LocalFish()->Score = int32_t(HeldScore(4321));
             h->EndGame();
             h->text.EnteredName.Assign(Utf8ToCp1251("Вася"));
         }},
        {"send",
         [](Harness& h) {
             h->StartGame();
             h->world.ExitConfirmed = true;
             h->world.LocalFish()->Score = int32_t(HeldScore(4321));
             h->EndGame();
             h->menu.SelectedItem = 1;
             h->Scene = std::string(scene::Send);
         }},
    };
    for (const Shot& s : shots) {
        Harness h;
        s.setUp(h);
        h.frames(20); // the typed fields' cursors are on at frame 20 for the name, off for the add text
        h.save_png(out / (std::string(s.file) + ".png"));
    }
}

} // namespace
} // namespace vv
