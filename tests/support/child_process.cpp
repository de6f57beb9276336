#include "support/child_process.h"

#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vv::test {

pid_t StartChild(std::vector<std::string> argv, const ChildSetup& setup) {
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (setup.stdoutFd >= 0) dup2(setup.stdoutFd, 1);
        if (setup.stderrFd >= 0) dup2(setup.stderrFd, 2);
        if (setup.runAs &&
            (setgroups(0, nullptr) != 0 || setgid(setup.runAs->gid) != 0 || setuid(setup.runAs->uid) != 0))
            _exit(126);
        // Set after the change of user, which would clear it.
        prctl(PR_SET_PDEATHSIG, setup.deathSignal);
        // The test may have ended before the line above took effect.
        if (getppid() != parent) _exit(127);
        execv(cargs[0], cargs.data());
        _exit(127);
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
