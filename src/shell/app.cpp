// The main routine's body: create the window, run it, and after it has gone
// start what lies beside the program.

#include "shell/app.h"

#include "shell/exit_launcher.h"

namespace vv {

int RunApplication(std::unique_ptr<TForm1> form, const std::filesystem::path& currentDir) {
    try {
        form->FormCreate();
    } catch (const std::exception& e) {
        // The program offers no way on after a failed start: say why and stop.
        form->ShowError(e);
        return 1;
    }
    form->Run();
    // The window is gone before anything else opens.
    form->platform.display.reset();
    RunExitLauncher(*form->platform.shell, currentDir);
    return 0;
}

} // namespace vv
