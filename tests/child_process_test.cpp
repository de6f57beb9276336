// The programs the tests start (a database cluster as another user, the score
// server) either run or say why they could not: a checkout in a folder only
// root may enter must neither stop them nor leave an empty log behind.
#include "support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "support/harness.h"

namespace vv::test {
namespace {

namespace fs = std::filesystem;

std::optional<ChildSetup::User> Nobody() {
    const passwd* pw = getpwnam("nobody");
    if (geteuid() != 0 || !pw) return std::nullopt;
    return ChildSetup::User{pw->pw_uid, pw->pw_gid};
}

class ChildProcess : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = MakeTempFolder("vv-child"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ChildProcess, AChildThatCannotStartSaysWhy) {
    const struct {
        const char* what;
        std::vector<std::string> argv;
        std::string workDir;
        const char* says;
    } cases[] = {
        {"no such program",
         {"/no/such/program"},
         "",
         "cannot run /no/such/program: No such file or directory"},
        {"no such folder",
         {"/bin/true"},
         "/no/such/folder",
         "cannot enter folder /no/such/folder: No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChildSetup setup;
        setup.workDir = c.workDir;
        try {
            const pid_t pid = StartChild(c.argv, setup);
            WaitChild(pid);
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// Root's own folders are closed to the user a database cluster runs as; the
// child runs in a folder it can enter, whatever folder the test runs in.
TEST_F(ChildProcess, AnotherUserRunsInItsOwnFolderAndSaysWhenItCannotEnterIt) {
    const auto nobody = Nobody();
    if (!nobody) GTEST_SKIP() << "needs root and a user nobody";
    const fs::path closed = dir_ / "closed", open = dir_ / "open";
    fs::create_directories(closed);
    fs::create_directories(open);
    chmod(closed.c_str(), 0700);
    chmod(dir_.c_str(), 0755);
    ASSERT_EQ(chown(open.c_str(), nobody->uid, nobody->gid), 0);

    const std::string out = (open / "out").string();
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ChildSetup setup;
    setup.stdoutFd = fd;
    setup.runAs = nobody;
    setup.workDir = open.string();
    const pid_t pid = StartChild({"/bin/pwd"}, setup);
    close(fd);
    EXPECT_EQ(WaitChild(pid), 0);
    EXPECT_EQ(ReadWholeFile(out), open.string() + "\n");

    setup.stdoutFd = -1;
    setup.workDir = closed.string();
    try {
        WaitChild(StartChild({"/bin/pwd"}, setup));
        ADD_FAILURE() << "started in a folder its user may not enter";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(
            std::string(e.what()).find("cannot enter folder " + closed.string() + ": Permission denied"),
            std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace vv::test
