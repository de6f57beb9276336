#pragma once
// A full disk for this process: every file it writes stops at `bytes` while
// the limit stands, and a write past it fails instead of killing the process.

#include <sys/resource.h>

#include <csignal>

namespace vv::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (active_) setrlimit(RLIMIT_FSIZE, &saved_);
        if (oldHandler_ != SIG_ERR) std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active_; }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_ERR;
    bool active_ = false;
};

} // namespace vv::test
