#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vv::test {

namespace {

// Between fork and exec only async-signal-safe calls: the reason goes out
// with plain writes of static texts, and the child ends without running any
// destructor.
[[noreturn]] void Refuse(int reportFd, const char* what, const std::string& subject, int error) {
    for (const char* part : {what, subject.c_str(), ": ", strerrordesc_np(error)}) {
        const ssize_t ignored = write(reportFd, part, strlen(part));
        (void)ignored;
    }
    _exit(127);
}

} // namespace

pid_t StartChild(std::vector<std::string> argv, const ChildSetup& setup) {
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    // Closed by a successful exec: end of file with nothing read means the
    // program runs; anything read is why it does not.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string uid = setup.runAs ? "user " + std::to_string(setup.runAs->uid) : std::string();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        close(report[0]);
        if (setup.stdinFd >= 0) dup2(setup.stdinFd, 0);
        if (setup.stdoutFd >= 0) dup2(setup.stdoutFd, 1);
        if (setup.stderrFd >= 0) dup2(setup.stderrFd, 2);
        if (setup.runAs) {
            if (setgroups(0, nullptr) != 0)
                Refuse(report[1], "cannot drop the groups to become ", uid, errno);
            if (setgid(setup.runAs->gid) != 0) Refuse(report[1], "cannot take the group of ", uid, errno);
            if (setuid(setup.runAs->uid) != 0) Refuse(report[1], "cannot become ", uid, errno);
        }
        // As the user the program runs as, so that folder is one it can enter.
        if (!setup.workDir.empty() && chdir(setup.workDir.c_str()) != 0)
            Refuse(report[1], "cannot enter folder ", setup.workDir, errno);
        // Set after the change of user, which would clear it.
        prctl(PR_SET_PDEATHSIG, setup.deathSignal);
        // The test may have ended before the line above took effect.
        if (getppid() != parent) _exit(127);
        execv(cargs[0], cargs.data());
        Refuse(report[1], "cannot run ", argv[0], errno);
    }
    close(report[1]);
    std::string reason;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(report[0], buffer, sizeof buffer);
        if (n > 0) {
            reason.append(buffer, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(report[0]);
    if (!reason.empty()) {
        WaitChild(pid);
        throw std::runtime_error(argv[0] + " did not start: " + reason);
    }
    return pid;
}

int WaitChild(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vv::test
