/*
 * Runs the sessiontool binary as a child process. The test writes lines to its standard input
 * through a pipe. Its standard output and error both go to one file in a private folder, which
 * Output and WaitForLine read back.
 */
#include "support/session_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"

namespace vv::test {

SessionTool::SessionTool(std::vector<std::string> args) : out_(dir_.Path() + "/out") {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int output = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The tool path becomes argv[0], ahead of the caller's arguments.
    args.insert(args.begin(), std::string(VV_TOOLS_DIR) + "/sessiontool");
    ChildSetup setup;
    setup.stdinFd = input[0];
    setup.stdoutFd = setup.stderrFd = output;
    pid_ = StartChild(args, setup);
    // The parent keeps only the write end; the read end and the output file are the child's from
    // here on.
    close(input[0]);
    close(output);
    input_ = input[1];
}

// Input is closed first. A tool still running after that is killed outright, while one already
// collected by Wait (pid_ -1) is left alone.
SessionTool::~SessionTool() {
    EndInput();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        WaitChild(pid_);
    }
}

void SessionTool::Say(const std::string& line) {
    // A short or failed write counts as a test failure, not an exception.
    EXPECT_EQ(write(input_, (line + "\n").data(), line.size() + 1), ssize_t(line.size() + 1));
}

void SessionTool::EndInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

int SessionTool::Wait() {
    const int status = WaitChild(pid_);
    pid_ = -1;
    return status;
}

std::string SessionTool::Output() const {
    return ReadWholeFile(out_);
}

bool SessionTool::WaitForLine(const std::string& pattern, std::chrono::seconds within) const {
    // The match must cover a whole line: it starts at the start of the output or after a newline,
    // and it ends with a newline, so a half-written last line never matches. The file is reread
    // every 20 ms.
    const std::regex line("(^|\n)" + pattern + "\n");
    for (auto until = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (std::regex_search(Output(), line)) return true;
    return false;
}

} // namespace vv::test
