#pragma once
// Per-address limits on how often one client may ask: a token bucket per
// address that holds a minute's allowance and refills evenly.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vv {

class RateLimiter {
  public:
    // `what` names the requests in log lines ("version checks"); a limit of 0 lets everything through.
    RateLimiter(std::string what, int perMinute, std::size_t maxAddresses = 200000);

    struct Verdict {
        bool allowed = true;
        int retryAfter = 0; // whole seconds until the next request would be let through
        // Lines worth logging: an address went over, stays over (once a minute), or came back.
        std::vector<std::string> logLines;
    };
    // Counts one request from `address` at `now` (seconds on a steady clock).
    Verdict Take(const std::string& address, double now);

    int PerMinute() const { return perMinute_; }
    const std::string& What() const { return what_; }
    std::size_t Tracked();

  private:
    struct Bucket {
        double tokens = 0;
        double updated = 0;
        bool over = false;        // refused lately; a minute without refusals ends it
        uint64_t refused = 0;     // in this spell of refusals
        uint64_t sinceReport = 0; // since the last line about it
        double reportedAt = 0;    // when that line was written
        double lastRefusal = 0;
    };
    void Refill(Bucket& b, double now) const;
    void Sweep(double now, Verdict& v);
    std::string BackUnder(const std::string& address, const Bucket& b) const;
    std::string Limit() const;

    const std::string what_;
    const int perMinute_;
    const std::size_t maxAddresses_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    double lastSweep_ = 0;
    bool warnedFull_ = false;
};

// The address a request is counted under: the connecting peer, or, when the
// peer is one of `trustedProxies`, the last address that proxy put into
// X-Forwarded-For. An IPv6 address counts by its /64 network, which one
// subscriber usually holds whole.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);
// The same client's whole address, the one it can be reached at.
std::string ClientHost(const std::string& peer, const std::string& forwardedFor,
                       const std::vector<std::string>& trustedProxies);
// The key `address` counts under: an IPv6 address by its /64 network.
std::string AddressKey(const std::string& address);

// The canonical text of an IPv4 or IPv6 address (IPv4-mapped IPv6 as IPv4), empty when it is neither.
std::string NormalAddress(const std::string& text);

} // namespace vv
