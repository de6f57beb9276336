#pragma once
// Our score server as a real child process on a free loopback port, with its
// own database in a fresh temporary folder.

#include <string>
#include <vector>

namespace vv::test {

std::string ScoreServerBinary();

// A fresh, empty folder under the system's temporary folder, removed on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

class ScoreServerProcess {
  public:
    // Starts the server on port 0 and waits for the port it reports; throws
    // when it does not come up. `dbPath` (a file or a PostgreSQL URL) empty: a
    // SQLite file in a private folder.
    explicit ScoreServerProcess(std::vector<std::string> extraArgs = {}, std::string dbPath = {});
    ~ScoreServerProcess();
    ScoreServerProcess(const ScoreServerProcess&) = delete;
    ScoreServerProcess& operator=(const ScoreServerProcess&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    int Pid() const { return pid_; }
    const std::string& DbPath() const { return dbPath_; }
    // Stops it (SIGTERM) and returns its exit status; the log stays readable.
    int Stop();
    // Everything the server wrote on standard error.
    std::string Log() const;

  private:
    TempDir dir_;
    std::string dbPath_;
    std::string logPath_;
    int pid_ = -1;
    int port_ = 0;
};

// Runs the server binary with `args` to completion; returns its exit status
// and fills `output` with standard output and error together.
int RunScoreServer(const std::vector<std::string>& args, std::string& output);

} // namespace vv::test
