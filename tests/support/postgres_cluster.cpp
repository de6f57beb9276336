/*
 * Brings up a throwaway PostgreSQL server for a test. initdb makes a cluster in dir_, the server
 * then serves it only on a Unix socket in that folder, and the constructor waits until it answers
 * a ping. Url and NewDatabase hand out connection strings for the superuser under trust login, and
 * the destructor stops the server with an immediate shutdown. Both programs log into one file,
 * whose text is added to every start-up error.
 */
#include "support/postgres_cluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace vv::test {

namespace {

constexpr const char* kSuperuser = "scores";

// Debian keeps each major version's server programs apart; take the newest.
std::string ServerBinaries() {
    // Among the folders holding an initdb, keeps the bin path that compares greatest as a string.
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
std::optional<ChildSetup::User> ClusterUser() {
    // When not root, nullopt is returned and the child runs as the test's own user.
    if (geteuid() != 0) return std::nullopt;
    const passwd* pw = getpwnam("nobody");
    if (!pw) throw std::runtime_error("no user nobody to run PostgreSQL as");
    return ChildSetup::User{pw->pw_uid, pw->pw_gid};
}

// Starts a program as the cluster's user, its output appended to `logPath`;
// it gets `deathSignal` when the test process ends, however it ends.
pid_t Start(const std::optional<ChildSetup::User>& user, std::vector<std::string> argv,
            const std::string& logPath, int deathSignal) {
    // O_APPEND lets initdb and the server share one log; the parent's descriptor is closed on both
    // paths once the start is over.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error("cannot write " + logPath);
    ChildSetup setup;
    setup.stdoutFd = setup.stderrFd = log;
    setup.runAs = user;
    setup.workDir = std::filesystem::path(logPath).parent_path().string();
    setup.deathSignal = deathSignal;
    try {
        const pid_t pid = StartChild(std::move(argv), setup);
        close(log);
        return pid;
    } catch (const std::exception& e) {
        close(log);
        throw std::runtime_error(e.what() + ("\n" + ReadWholeFile(logPath)));
    }
}

void Exec(const std::string& url, const std::string& sql) {
    // Each statement uses a connection of its own, and the error text is copied before PQfinish
    // frees the connection it belongs to. Only PGRES_COMMAND_OK counts as success, so a statement
    // that returns rows also throws.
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
    const auto as = ClusterUser();
    // As root, the folder is handed to nobody so the server can write its data and log there.
    if (as && chown(dir_.Path().c_str(), as->uid, as->gid) != 0)
        throw std::runtime_error("cannot hand " + dir_.Path() + " to nobody");
    const std::string data = dir_.Path() + "/data", log = dir_.Path() + "/log";

    // Trust login with a fixed superuser lets Url connect without a password; --no-sync skips
    // flushing the new cluster to disk.
    const pid_t initdb = Start(as,
                               {bin + "/initdb", "-D", data, "-U", kSuperuser, "--auth=trust", "--no-sync",
                                "-E", "UTF8", "--locale=C"},
                               log, SIGKILL);
    if (const int status = WaitChild(initdb); status != 0)
        throw std::runtime_error("initdb failed with status " + std::to_string(status) + ":\n" +
                                 ReadWholeFile(log));

    // An empty listen_addresses turns off TCP, so the server is reached only through its socket in
    // dir_ and parallel tests cannot clash on a port.
    std::vector<std::string> args{bin + "/postgres",  "-D", data, "-k", dir_.Path(), "-c",
                                  "listen_addresses="};
    // Without durability the server skips flushes and full page writes, trading crash safety for
    // speed.
    if (!durable)
        for (const char* setting : {"fsync=off", "synchronous_commit=off", "full_page_writes=off"}) {
            args.push_back("-c");
            args.push_back(setting);
        }
    // SIGQUIT is PostgreSQL's immediate shutdown; its own children follow the postmaster.
    pid_ = Start(as, args, log, SIGQUIT);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The ping is repeated every 50 ms. A server that exited is reaped by waitpid and pid_ is
    // cleared; one still silent after 120 seconds is killed and reaped here, since a constructor
    // that throws never runs the destructor.
    while (PQping(Url().c_str()) != PQPING_OK) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("PostgreSQL did not start:\n" + ReadWholeFile(log));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGQUIT);
            WaitChild(pid_);
            pid_ = -1;
            throw std::runtime_error("PostgreSQL did not come up in time:\n" + ReadWholeFile(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PostgresCluster::~PostgresCluster() {
    // pid_ is negative only when the server never started, so there is nothing to stop.
    if (pid_ < 0) return;
    kill(pid_, SIGQUIT);
    WaitChild(pid_);
}

std::string PostgresCluster::Url(const std::string& database) const {
    // The socket folder is a path, so it goes into the query rather than the host part.
    return std::string("postgresql://") + kSuperuser + "@/" + database + "?host=" + dir_.Path();
}

std::string PostgresCluster::NewDatabase(const std::string& name) {
    // The name goes into the statement unquoted, so it must be a plain SQL identifier; the
    // database is created over the default database's URL.
    Exec(Url(), "CREATE DATABASE " + name);
    return Url(name);
}

} // namespace vv::test
