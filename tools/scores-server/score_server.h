#pragma once
// The HTTP side of the score table: the version check that hands out one-time
// tokens, the submission that spends them, and the public table page.

#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "score_db.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vv {

struct ScoreServerOptions {
    std::string host = "127.0.0.1";
    int port = 8631; // 0: any free port (Bind tells which)
    std::string dbPath = "scores.db";
    char key = 'F';               // the key letter every submission must carry
    int top = 100;                // rows on the table page
    int64_t tokenLifetime = 3600; // seconds a version-check token stays good
};

class ScoreServer {
  public:
    // Opens the store; throws ScoreDbError when it cannot.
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
    void Log(const httplib::Request& req, const httplib::Response& res);

  private:
    void VersionCheck(httplib::Response& res);
    void Submission(const std::string& inf, httplib::Response& res);
    void TablePage(httplib::Response& res);

    ScoreServerOptions options_;
    std::ostream& log_;
    std::mutex logMutex_;
    ScoreDb db_;
    std::unique_ptr<httplib::Server> http_;
};

} // namespace vv
