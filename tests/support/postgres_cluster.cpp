#include "support/postgres_cluster.h"

#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vv::test {

namespace {

constexpr const char* kSuperuser = "scores";

// Debian keeps each major version's server programs apart; take the newest.
std::string ServerBinaries() {
    std::string best;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string bin = entry.path().string() + "/bin";
        if (std::filesystem::exists(bin + "/initdb") && (best.empty() || bin > best)) best = bin;
    }
    if (best.empty()) throw std::runtime_error("PostgreSQL server programs missing: run scripts/deps.sh");
    return best;
}

// PostgreSQL refuses to run as root; as root the cluster belongs to "nobody".
struct RunAs {
    RunAs() {
        if (geteuid() != 0) return;
        const passwd* pw = getpwnam("nobody");
        if (!pw) throw std::runtime_error("no user nobody to run PostgreSQL as");
        drop = true;
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Starts a program as the cluster's user, its output in `logPath`; it gets
// `deathSignal` when the test process ends, however it ends.
int Start(const RunAs& as, std::vector<std::string> argv, const std::string& logPath, int deathSignal) {
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        FILE* log = std::fopen(logPath.c_str(), "a");
        if (log) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        if (as.drop && (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0)) _exit(126);
        // Set after the change of user, which would clear it.
        prctl(PR_SET_PDEATHSIG, deathSignal);
        if (getppid() != parent) _exit(127);
        execv(cargs[0], cargs.data());
        _exit(127);
    }
    return pid;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Exec(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string error = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error(sql + ": " + error);
}

} // namespace

PostgresCluster::PostgresCluster(bool durable) {
    const std::string bin = ServerBinaries();
    const RunAs as;
    if (as.drop && chown(dir_.Path().c_str(), as.uid, as.gid) != 0)
        throw std::runtime_error("cannot hand " + dir_.Path() + " to nobody");
    const std::string data = dir_.Path() + "/data", log = dir_.Path() + "/log";

    int status = 0;
    const int initdb = Start(as,
                             {bin + "/initdb", "-D", data, "-U", kSuperuser, "--auth=trust", "--no-sync",
                              "-E", "UTF8", "--locale=C"},
                             log, SIGKILL);
    if (waitpid(initdb, &status, 0) != initdb || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("initdb failed:\n" + ReadFile(log));

    std::vector<std::string> args{bin + "/postgres",  "-D", data, "-k", dir_.Path(), "-c",
                                  "listen_addresses="};
    if (!durable)
        for (const char* setting : {"fsync=off", "synchronous_commit=off", "full_page_writes=off"}) {
            args.push_back("-c");
            args.push_back(setting);
        }
    // SIGQUIT is PostgreSQL's immediate shutdown; its own children follow the postmaster.
    pid_ = Start(as, args, log, SIGQUIT);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PQping(Url().c_str()) != PQPING_OK) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("PostgreSQL did not start:\n" + ReadFile(log));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGQUIT);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            throw std::runtime_error("PostgreSQL did not come up in time:\n" + ReadFile(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PostgresCluster::~PostgresCluster() {
    if (pid_ < 0) return;
    kill(pid_, SIGQUIT);
    int status = 0;
    waitpid(pid_, &status, 0);
}

std::string PostgresCluster::Url(const std::string& database) const {
    // The socket folder is a path, so it goes into the query rather than the host part.
    return std::string("postgresql://") + kSuperuser + "@/" + database + "?host=" + dir_.Path();
}

std::string PostgresCluster::NewDatabase(const std::string& name) {
    Exec(Url(), "CREATE DATABASE " + name);
    return Url(name);
}

} // namespace vv::test
