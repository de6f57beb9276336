// Programs the tests start (servers, database clusters): each dies with the
// test process however that ends, so a failed test never leaves one running.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace vv::test {

struct ChildSetup {
    int stdinFd = -1;  // -1: the test's own
    int stdoutFd = -1; // -1: the test's own
    int stderrFd = -1;
    struct User {
        uid_t uid;
        gid_t gid;
    };
    std::optional<User> runAs; // a user to switch to before the program starts
    // Where the program runs. The test's own folder may sit where only root
    // may enter (a checkout in root's home), which a program run as another
    // user could not even start in; empty: the test's own.
    std::string workDir;
    int deathSignal = SIGTERM; // what the child gets when the test process ends
};

// Starts `argv[0]` with `argv`. Throws when it cannot fork, or when the child
// cannot become the program (cannot enter its folder, take on its user, or
// run the file): the message says which and why.
pid_t StartChild(std::vector<std::string> argv, const ChildSetup& setup);

// Waits for `pid` to end: its exit status, 128 + the signal that ended it, or
// -1 when it is not our child.
int WaitChild(pid_t pid);

// The whole of a file the child wrote; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

} // namespace vv::test
