#pragma once
// The HTTP side of our online service: the score table's version check that
// hands out signed tokens, the submission that spends them, the public table
// page, the session directory, and the per-address limits in front of them.

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "directory_service.h"
#include "rate_limit.h"
#include "score_store.h"
#include "score_token.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vv {

struct ScoreServerOptions {
    std::string host = "127.0.0.1";
    int port = 8631;                         // 0: any free port (Bind tells which)
    std::string db = "scores.db";            // a SQLite file or a PostgreSQL URL
    std::string secretFile;                  // empty: beside the SQLite file
    char key = 'F';                          // the key letter every submission must carry
    int top = 100;                           // rows on the table page
    int64_t tokenLifetime = 3600;            // seconds a version-check token stays good
    int versionChecksPerMinute = 120;        // per address; 0: no limit
    int submissionsPerMinute = 30;           // per address; 0: no limit
    int pagesPerMinute = 600;                // per address; 0: no limit
    std::vector<std::string> trustedProxies; // peers whose X-Forwarded-For names the client
    DirectoryOptions directory;
    std::string turnSecretFile; // the relay's shared secret; empty: no relay offered
};

// Where the secret lives when no --secret-file is given: beside the SQLite
// file; empty for a database that lives in memory only.
std::string DefaultSecretFile(const std::string& db);

class ScoreServer {
  public:
    // Opens the store and the secret; throws ScoreDbError or SecretFileError when it cannot.
    ScoreServer(ScoreServerOptions options, std::ostream& log);
    ~ScoreServer();

    // Binds the listening socket; returns the port, or -1 when the address is unusable.
    int Bind();
    // Serves until Stop; false when serving could not start.
    bool Run();
    // Safe from any thread.
    void Stop();

    // One request as the HTTP server hands it over, and its log line; public
    // so that arbitrary requests can be fed to them without a socket.
    void Handle(const httplib::Request& req, httplib::Response& res);
    void HandleDirectory(const httplib::Request& req, httplib::Response& res);
    void Log(const httplib::Request& req, const httplib::Response& res);

  private:
    bool Admit(RateLimiter& limiter, const std::string& address, httplib::Response& res);
    void VersionCheck(httplib::Response& res);
    void Submission(const std::string& inf, httplib::Response& res);
    void TablePage(httplib::Response& res);
    void ForgetExpiredTokens(int64_t now);
    std::string Address(const httplib::Request& req) const;
    void LogLine(const std::string& line);

    ScoreServerOptions options_;
    std::ostream& log_;
    std::mutex logMutex_;
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<TokenSigner> signer_;
    std::unique_ptr<DirectoryService> directory_;
    RateLimiter versionLimit_, submissionLimit_, pageLimit_;
    std::atomic<int64_t> lastForget_{0};
    std::unique_ptr<httplib::Server> http_;
};

} // namespace vv
