#include "platform/native_path.h"
#include "shell/form.h"
#include "shell/scene.h"
#include "world/rules.h"

namespace vv {

// Start-up steps that belong to the asset packages, the sea background and
// the menu screens.

void TForm1::LoadPackages() {
    DXImageList1.Items.LoadFromFile(ProgramFolder + NativePath("Data\\MData.dxg"));
    GameImgs.Items.LoadFromFile(ProgramFolder + NativePath("Data\\GData.dxg"));
    DXWaveList1.Items.LoadFromFile(ProgramFolder + NativePath("Sound\\GSnd.dxg"));
}

void TForm1::TuneSounds() {
    DXWaveList1.Items.Find("Beep").SetVolume(-800);
}

void TForm1::CreateMenuBackground() {
    ReplaceBackground(*this, "FonMenu");
}

void TForm1::BuildMainMenu() {
    CloseTransport();
    Scene = scene::Menu;
}

void TForm1::CloseTransport() {
    if (!DXPlay1 || !DXPlay1->IsOpen()) return;
    try {
        DXPlay1->CloseSession();
    } catch (...) {
        // Leaving a session must not fail because the session did.
    }
}

} // namespace vv
