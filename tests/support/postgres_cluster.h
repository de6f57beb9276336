#pragma once
// A throw-away PostgreSQL cluster from the machine's own server binaries: made
// with initdb in a fresh temporary folder, reached through a Unix socket in
// that folder only, and gone with the object (or with the process that made it).

#include <string>

#include "support/score_server_process.h"

namespace vv::test {

class PostgresCluster {
  public:
    // `durable`: the server's default fsync and commit settings, for measuring;
    // otherwise it skips flushing to disk, which tests do not need.
    explicit PostgresCluster(bool durable = false);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A libpq URL of a database in the cluster ("postgres" is always there).
    std::string Url(const std::string& database = "postgres") const;
    // Makes a new empty database and returns its URL.
    std::string NewDatabase(const std::string& name);

  private:
    TempDir dir_;
    int pid_ = -1;
};

} // namespace vv::test
