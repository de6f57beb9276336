/*
 * Runs a loopback HTTP server whose answers come from a test-supplied function. The constructor
 * binds a free port and starts an acceptor thread; each accepted socket gets its own thread that
 * splits requests at the blank line, logs each head under the mutex and writes back the chosen
 * reply. Every loop polls with a short timeout so the shared stop flag can end it, and the
 * destructor joins the acceptor before the connection threads it creates.
 */
#include "support/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vv::test {

namespace {

// Returns true once `fd` is readable, or after a hang-up or error; returns false when stopped or
// when poll fails. The 20 ms timeout bounds how late a stop is noticed.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, 20);
        if (r > 0) return true;
        if (r < 0) return false;
    }
    return false;
}

// Any status without its own phrase, such as 302, is sent with "Status".
const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

FakeHttpServer::FakeHttpServer(std::function<FakeReply(const std::string&)> reply)
    : reply_(std::move(reply)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back the one it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(listenFd_);
        throw std::runtime_error("bind");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { Serve(); });
}

FakeHttpServer::~FakeHttpServer() {
    stop_ = true;
    // The acceptor is joined first: it is the only thread that adds to `connections_`, so the list
    // stays unchanged while it is joined.
    acceptor_.join();
    for (auto& t : connections_)
        t.join();
    close(listenFd_);
}

std::string FakeHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> FakeHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeHttpServer::Serve() {
    while (WaitReadable(listenFd_, stop_)) {
        const int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        connections_.emplace_back([this, fd] { Connection(fd); });
    }
}

void FakeHttpServer::Connection(int fd) {
    std::string buffer;
    // One connection may carry several requests (the client keeps it alive).
    while (true) {
        std::size_t end;
        // Request bodies are not read: only the head, up to the first blank line, is taken.
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!WaitReadable(fd, stop_)) {
                close(fd);
                return;
            }
            char chunk[4096];
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                close(fd);
                return;
            }
            buffer.append(chunk, size_t(n));
        }
        // `end + 2` keeps the last header line's CRLF, so every header line ends in "\r\n", which
        // HeaderValue relies on; `end + 4` drops the blank line too.
        const std::string head = buffer.substr(0, end + 2);
        buffer.erase(0, end + 4);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
        }
        const FakeReply reply = reply_(head);
        if (reply.hang) {
            // A hanging reply holds the socket open until the server is destroyed.
            while (!stop_)
                usleep(20000);
            close(fd);
            return;
        }
        const std::string response =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n" +
            reply.extraHeaders + "\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < response.size()) {
            // MSG_NOSIGNAL turns a peer that has gone away into a failed send instead of SIGPIPE.
            const ssize_t n = send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
    }
}

std::string RequestTarget(const std::string& head) {
    const std::size_t a = head.find(' ');
    if (a == std::string::npos) return {};
    const std::size_t b = head.find(' ', a + 1);
    if (b == std::string::npos) return {};
    // "GET /a?b HTTP/1.1" gives "/a?b".
    return head.substr(a + 1, b - a - 1);
}

std::string HeaderValue(const std::string& head, const std::string& name) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    // The leading CRLF means only a name at the start of a header line matches, never the request
    // line. The lowered copy has the same length, so its offsets index `head` directly. With name
    // "HOST", "...\r\nHost:  x\r\n" gives "x".
    const std::string key = "\r\n" + lower(name) + ":";
    const std::string low = lower(head);
    const std::size_t at = low.find(key);
    if (at == std::string::npos) return {};
    std::size_t from = at + key.size();
    while (from < head.size() && head[from] == ' ')
        ++from;
    const std::size_t to = head.find("\r\n", from);
    return head.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

} // namespace vv::test
