#pragma once
// sessiontool as a real child process: its input a pipe the test writes
// lines to, its output (standard and error) a file the test reads.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/score_server_process.h"

namespace vv::test {

class SessionTool {
  public:
    explicit SessionTool(std::vector<std::string> args);
    ~SessionTool();
    SessionTool(const SessionTool&) = delete;
    SessionTool& operator=(const SessionTool&) = delete;

    void Say(const std::string& line);
    void EndInput();
    // Its exit status, once it has ended.
    int Wait();
    std::string Output() const;
    // Waits, with a bound no busy machine reaches, for a line matching `pattern`.
    bool WaitForLine(const std::string& pattern,
                     std::chrono::seconds within = std::chrono::seconds(30)) const;

  private:
    TempDir dir_;
    std::string out_;
    pid_t pid_ = -1;
    int input_ = -1;
};

} // namespace vv::test
