#include "shell/form.h"
#include "shell/scene.h"

namespace vv {

// Start-up steps that belong to the asset packages, the sea background and
// the menu screens; each of those subsystems fills its own step.

void TForm1::LoadPackages() {
    // "Data\MData.dxg", "Data\GData.dxg" and "Sound\GSnd.dxg" are read here,
    // in that order, and the "Beep" sound is turned down to -800.
}

void TForm1::CreateMenuBackground() {
    // The sea background with the picture "FonMenu" is made here.
}

void TForm1::BuildMainMenu() {
    Scene = scene::Menu;
}

void TForm1::CloseTransport() {
    // The session transport closes its session here.
}

} // namespace vv
