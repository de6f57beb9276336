#pragma once
// The main routine's body: create the main window, run it, launch what lies
// beside the program when it is gone.

#include <filesystem>

#include "shell/form.h"

namespace vv {

// Returns the process exit status: 1 when start-up failed (its message has
// been shown), 0 after a normal close.
int RunApplication(std::unique_ptr<TForm1> form, const std::filesystem::path& currentDir);

} // namespace vv
