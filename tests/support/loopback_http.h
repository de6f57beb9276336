#pragma once
// A bare HTTP client for loopback servers that can speak from any 127.x.y.z
// address, so one test process can play several clients the server tells
// apart by address. It keeps its connection between requests, as the game does
// within one submission.

#include <string>

namespace vv::test {

struct LoopbackReply {
    int status = 0;   // 0: no reply
    std::string head; // status line and headers
    std::string body;
};

class LoopbackHttp {
  public:
    LoopbackHttp(int port, std::string fromAddress = "127.0.0.1");
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    // `extraHeaders`: whole lines, each ending in "\r\n".
    LoopbackReply Get(const std::string& target, const std::string& extraHeaders = {});
    // A form POST; `body` is already encoded.
    LoopbackReply Post(const std::string& target, const std::string& body);

  private:
    LoopbackReply Send(const std::string& request);
    bool Connect();
    void Close();
    bool Exchange(const std::string& request, LoopbackReply& reply);

    int port_;
    std::string from_;
    int fd_ = -1;
};

} // namespace vv::test
