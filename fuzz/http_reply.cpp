// Whatever bytes a score server sends back, through the game's own HTTP
// client (libcurl with our limits) and into the readers of the reply body.
// A loopback server answers each request with the input, then hangs up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "store/http_client.h"
#include "store/score_record.h"

namespace vv::fuzz {

// Listens on a loopback TCP port. A background thread answers every connection with the current
// reply bytes, whatever was asked.
class RawReplyServer {
  public:
    RawReplyServer() {
        // The address's port stays zero, so the kernel picks a free one; getsockname reads it
        // back. Any failure aborts the process.
        listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listenFd_, 16) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            std::abort();
        port_ = ntohs(addr.sin_port);
        // The detached thread uses this object; the instance is a function-local static, so it
        // stays alive for the whole process.
        std::thread([this] { Serve(); }).detach(); // lives as long as the fuzzing process
    }
    // The path and query are fixed; Serve never parses the request.
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/cgi/version.pl?prg=Finnaro&version&ver=1.0";
    }
    // The mutex is needed because the serving thread copies reply_ while this runs.
    void SetReply(std::string reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }

  private:
    void Serve() {
        for (;;) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // The request head, then the reply, then the end of the connection.
            std::string head;
            char buf[1024];
            // The request is drained until its blank line, 16384 bytes, two seconds of silence or
            // a close. The head's contents are never used.
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 2000) <= 0) break;
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            std::string reply;
            {
                std::lock_guard lock(mutex_);
                reply = reply_;
            }
            // Sends in a loop because send may write only part. MSG_NOSIGNAL makes a client that
            // already hung up give an error instead of SIGPIPE.
            for (size_t done = 0; done < reply.size();) {
                const ssize_t n = send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += size_t(n);
            }
            // Closing marks the end of the reply, so a reply without a length ends here.
            shutdown(fd, SHUT_RDWR);
            close(fd);
        }
    }

    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string reply_;
};

inline void HttpReplyOneInput(const uint8_t* data, std::size_t size) {
    // The server and client are made once and kept across inputs.
    static RawReplyServer server;
    static HttpClient client;
    server.SetReply(std::string(reinterpret_cast<const char*>(data), size));
    const HttpResult result = client.Get(server.Url());
    // A result marked ok must have a 2xx status, no body may exceed the client's limit, and a
    // failed result must have an empty body.
    if (result.ok && (result.status < 200 || result.status > 299)) std::abort();
    if (result.body.size() > client.Limits().maxBody) std::abort();
    if (!result.ok && !result.body.empty()) std::abort();
    (void)ReplyIsOk(result.body);
    (void)FifthField(result.body);
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::HttpReplyOneInput(data, size);
    return 0;
}
#endif
