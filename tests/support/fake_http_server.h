#pragma once
// A deliberately bad web server on loopback: it answers each request with
// whatever the test says, including a broken status, a wrong body, or
// nothing at all while keeping the connection open.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vv::test {

struct FakeReply {
    FakeReply() = default;
    FakeReply(int status, std::string body, std::string extraHeaders = {})
        : status(status), body(std::move(body)), extraHeaders(std::move(extraHeaders)) {}
    static FakeReply Hang() {
        FakeReply r;
        r.hang = true;
        return r;
    }

    int status = 200;
    std::string body;
    std::string extraHeaders; // whole header lines, each ending in "\r\n"
    bool hang = false;        // read the request, then never answer
};

class FakeHttpServer {
  public:
    // `reply` sees the request head (request line and headers) of each request.
    explicit FakeHttpServer(std::function<FakeReply(const std::string& head)> reply);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    std::string BaseUrl() const;
    int Port() const { return port_; }
    // Request heads seen so far, in order.
    std::vector<std::string> Requests();

  private:
    void Serve();
    void Connection(int fd);

    std::function<FakeReply(const std::string&)> reply_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// The request target of a head ("/cgi/version.pl?..."), empty if malformed.
std::string RequestTarget(const std::string& head);
// The value of header `name` (case-insensitive) in a head, empty if absent.
std::string HeaderValue(const std::string& head, const std::string& name);

} // namespace vv::test
