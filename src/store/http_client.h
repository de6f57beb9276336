#pragma once
// The game's one HTTP client: plain GETs, and form POSTs for the session
// directory, whose reply body comes back as text.
// It is bounded in time so a server that accepts and never answers cannot
// freeze the game, and bounded in size so a hostile reply cannot eat memory.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace vv {

struct HttpLimits {
    std::chrono::milliseconds connect{5000}; // to have the connection open
    std::chrono::milliseconds total{10000};  // for the whole request, reply included
    std::size_t maxBody = 64 * 1024;         // longer replies fail
};

struct HttpResult {
    bool ok = false;   // a 2xx reply arrived in time and whole
    long status = 0;   // HTTP status, 0 when none arrived
    std::string body;  // the reply body when ok
    std::string error; // why not, for logs and tests
};

// Keeps one connection and one cookie store across its requests, as a browser
// tab would: the server may tie the submission to the version check by cookie.
class HttpClient {
  public:
    explicit HttpClient(HttpLimits limits = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET of an absolute URL with the game's fixed request headers. Transport
    // errors, time-outs, oversized replies and non-2xx statuses all fail.
    HttpResult Get(const std::string& url);
    // POST of an HTML form body (already encoded), under the same limits. What
    // changes something on the server goes this way, so that secrets stay out
    // of addresses, which servers and proxies log.
    HttpResult Post(const std::string& url, const std::string& formBody);

    const HttpLimits& Limits() const { return limits_; }

  private:
    struct Impl;
    HttpResult Perform(const std::string& url, const std::string* formBody);
    HttpLimits limits_;
    std::unique_ptr<Impl> impl_;
};

} // namespace vv
