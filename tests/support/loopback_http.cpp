/*
 * Speaks plain HTTP/1.1 over one TCP connection kept in fd_, which is -1 whenever none is open.
 * Connect binds the socket to the chosen source address before connecting to the loopback port.
 * Exchange connects lazily, sends one request, and reads until the head and Content-Length bytes
 * of body have arrived. Send retries once on a fresh connection.
 */
#include "support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <strings.h>

namespace vv::test {

namespace {

// The value of a header in a reply head, case-insensitive; empty when missing.
std::string Header(const std::string& head, const std::string& name) {
    // Searching for "\r\n" before each match skips the status line, and the size test keeps
    // head[at + name.size()] inside the string. Example: in "HTTP/1.1 200 OK\r\nContent-Length: 5"
    // the line after the first CRLF matches, the space is skipped, and the result is "5"; on the
    // last line find gives npos, so substr takes the rest.
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        if (head.size() - at > name.size() &&
            strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0 && head[at + name.size()] == ':') {
            std::size_t start = at + name.size() + 1;
            while (start < head.size() && head[start] == ' ')
                ++start;
            return head.substr(start, head.find("\r\n", start) - start);
        }
    }
    return {};
}

} // namespace

LoopbackHttp::LoopbackHttp(int port, std::string fromAddress) : port_(port), from_(std::move(fromAddress)) {}

LoopbackHttp::~LoopbackHttp() {
    Close();
}

void LoopbackHttp::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool LoopbackHttp::Connect() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    const timeval timeout{10, 0};
    // Ten-second timeouts make a silent server end a recv or send with an error, which Exchange
    // counts as a failed exchange.
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port_));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (inet_pton(AF_INET, from_.c_str(), &from.sin_addr) != 1 ||
        bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        Close();
        return false;
    }
    return true;
}

bool LoopbackHttp::Exchange(const std::string& request, LoopbackReply& reply) {
    if (fd_ < 0 && !Connect()) return false;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of SIGPIPE.
    if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return false;
    std::string data;
    char buf[16384];
    std::size_t headEnd = std::string::npos, need = 0;
    while (true) {
        // This is checked before each recv, so a reply already buffered completes without waiting.
        // Example: a head ending at 40 with Content-Length 5 gives need 40 + 4 + 5 = 49; a missing
        // header counts as 0, so the body is empty, and bytes past need are dropped.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            reply.head = data.substr(0, headEnd);
            need = headEnd + 4 + std::strtoul(Header(reply.head, "Content-Length").c_str(), nullptr, 10);
        }
        if (headEnd != std::string::npos && data.size() >= need) break;
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        // The connection closed or timed out before the reply was complete.
        if (n <= 0) return false;
        data.append(buf, std::size_t(n));
    }
    reply.body = data.substr(headEnd + 4, need - headEnd - 4);
    // The status is the number after the first space, as 404 from "HTTP/1.1 404 Not Found".
    reply.status = std::atoi(reply.head.c_str() + reply.head.find(' ') + 1);
    // After a server says it will close, the next request opens a fresh connection.
    if (strcasecmp(Header(reply.head, "Connection").c_str(), "close") == 0) Close();
    return true;
}

LoopbackReply LoopbackHttp::Get(const std::string& target, const std::string& extraHeaders) {
    return Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
}

LoopbackReply LoopbackHttp::Post(const std::string& target, const std::string& body) {
    return Send("POST " + target +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
}

LoopbackReply LoopbackHttp::Send(const std::string& request) {
    LoopbackReply reply;
    // A kept connection the server has meanwhile closed fails once; a fresh one settles it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Exchange(request, reply)) return reply;
        Close();
        // reply is cleared so that two failures return status 0.
        reply = {};
    }
    return reply;
}

} // namespace vv::test
