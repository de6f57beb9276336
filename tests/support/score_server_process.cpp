/*
 * Starts the score server binary from the tools folder as a child process that lives as long as a
 * ScoreServerProcess. The constructor gives the child a pipe for standard output and a log file
 * for standard error. It reads the first output line to learn the bound port, then closes the
 * pipe; Stop and the destructor end the child with SIGTERM. RunScoreServer instead runs the binary
 * to completion, with both outputs in one file. TempDir supplies the private folder each of them
 * writes into.
 */
#include "support/score_server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/child_process.h"

namespace vv::test {

namespace {

// Runs the server in `workDir` with `args`, its output on the two descriptors.
pid_t Spawn(const std::vector<std::string>& args, const std::string& workDir, int stdoutFd, int stderrFd) {
    // The program path comes first, so the entries of `args` fill argv from index 1 onward.
    std::vector<std::string> argv{ScoreServerBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildSetup setup;
    setup.stdoutFd = stdoutFd;
    setup.stderrFd = stderrFd;
    setup.workDir = workDir;
    return StartChild(std::move(argv), setup);
}

} // namespace

std::string ScoreServerBinary() {
    return std::string(VV_TOOLS_DIR) + "/vodovorot-scores";
}

// mkdtemp replaces the six X's in place and creates the folder. On success, the pattern string
// holds the real path.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vv-scores-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Errors go into `ec` instead of being thrown, so the destructor does not throw even when the
// folder is already gone.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// An empty dbPath selects scores.db in the private folder. dir_ is declared first, so its path
// exists before dbPath_ and logPath_ are built from it.
ScoreServerProcess::ScoreServerProcess(std::vector<std::string> extraArgs, std::string dbPath)
    : dbPath_(dbPath.empty() ? dir_.Path() + "/scores.db" : std::move(dbPath)),
      logPath_(dir_.Path() + "/log") {
    // Checking here turns a missing build into a clear message instead of a failed spawn.
    if (access(ScoreServerBinary().c_str(), X_OK) != 0)
        throw std::runtime_error("build the vodovorot-scores tool first: " + ScoreServerBinary());
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int logFd = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Port 0 lets the system choose a free loopback port, which the server then reports on its
    // first line.
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--db", dbPath_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    try {
        pid_ = Spawn(args, dir_.Path(), pipeFds[1], logFd);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        close(logFd);
        throw;
    }
    // The parent's copy of the write end must close; otherwise read would never see end of file
    // when the server dies.
    close(pipeFds[1]);
    close(logFd);

    // The first line says where it listens: "listening on 127.0.0.1:PORT".
    std::string line;
    // A busy machine may take its time; a server that dies closes the pipe at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Reads chunks of up to 256 bytes until a newline arrives, the pipe hits end of file or an
    // error, or 120 seconds pass. Polling every 100 ms keeps checking the deadline even when
    // nothing is written.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c[256];
        const ssize_t n = read(pipeFds[0], c, sizeof c);
        if (n <= 0) break;
        line.append(c, size_t(n));
    }
    close(pipeFds[0]);
    const std::size_t colon = line.rfind(':');
    // Any other line stops the child and throws with its log appended. This includes an empty line
    // from a server that died.
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        Stop();
        throw std::runtime_error("score server did not start: " + line + Log());
    }
    port_ = std::atoi(line.c_str() + colon + 1);
}

ScoreServerProcess::~ScoreServerProcess() {
    Stop();
}

int ScoreServerProcess::Stop() {
    // If the server is already stopped or never started, this returns -1 without sending a signal,
    // so a second call from the destructor does nothing.
    if (pid_ < 0) return -1;
    kill(pid_, SIGTERM);
    const int status = WaitChild(pid_);
    pid_ = -1;
    return status;
}

std::string ScoreServerProcess::Log() const {
    return ReadWholeFile(logPath_);
}

int RunScoreServer(const std::vector<std::string>& args, std::string& output) {
    TempDir dir;
    const std::string path = dir.Path() + "/out";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // No listen or database arguments are added here. Both descriptors point to the same file, so
    // output and error interleave in the order they are written.
    const int pid = Spawn(args, dir.Path(), fd, fd);
    close(fd);
    const int status = WaitChild(pid);
    output = ReadWholeFile(path);
    return status;
}

} // namespace vv::test
