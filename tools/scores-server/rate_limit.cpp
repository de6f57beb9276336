/*
 * Decides per client address whether a request may pass, using one token bucket per address that
 * holds perMinute tokens and refills at perMinute per 60 seconds. Take refills the caller's bucket
 * and either spends a token or refuses with a Retry-After. It tracks each spell of refusals so it
 * can log when an address goes over, once a minute while it stays over, and when it comes back.
 * Sweep drops full, quiet buckets. The free functions turn a peer and an X-Forwarded-For header
 * into the text that keys the buckets.
 */
#include "rate_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vv {

namespace {

constexpr double kReportEvery = 60; // seconds between lines about an address that stays over
constexpr double kQuietSpell = 60;  // seconds without a refusal that end an address's spell
constexpr double kSweepEvery = 60;

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

RateLimiter::RateLimiter(std::string what, int perMinute, std::size_t maxAddresses)
    : what_(std::move(what)), perMinute_(perMinute), maxAddresses_(maxAddresses) {}

// Adds tokens in proportion to elapsed time, capped at one minute's worth: with perMinute 30, four
// seconds add 2 tokens. A now at or before the last update changes nothing, so a clock read out of
// order never removes tokens.
void RateLimiter::Refill(Bucket& b, double now) const {
    if (now > b.updated) {
        b.tokens = std::min<double>(perMinute_, b.tokens + (now - b.updated) * perMinute_ / 60.0);
        b.updated = now;
    }
}

std::string RateLimiter::Limit() const {
    return std::to_string(perMinute_) + " " + what_ + " a minute";
}

std::string RateLimiter::BackUnder(const std::string& address, const Bucket& b) const {
    return "limit: " + address + " back under " + Limit() + " after " + std::to_string(b.refused) +
           " refused";
}

// Forgets addresses whose bucket has filled up again and that have had no
// refusal for a while: they are as good as new.
void RateLimiter::Sweep(double now, Verdict& v) {
    lastSweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        Bucket& b = it->second;
        Refill(b, now);
        // A full bucket that was never refused, or whose last refusal is a quiet spell old, holds
        // nothing a fresh bucket would not; an over address gets its back-under line before it is
        // dropped.
        if (b.tokens >= perMinute_ && (!b.over || now - b.lastRefusal >= kQuietSpell)) {
            if (b.over) v.logLines.push_back(BackUnder(it->first, b));
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
}

RateLimiter::Verdict RateLimiter::Take(const std::string& address, double now) {
    Verdict v;
    // A zero or negative limit admits every request without locking or remembering the address.
    if (perMinute_ <= 0) return v;
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ >= kSweepEvery) Sweep(now, v);
    auto it = buckets_.find(address);
    if (it == buckets_.end()) {
        // Only a new address needs room, so a full map is swept once more before giving up on it.
        if (buckets_.size() >= maxAddresses_) Sweep(now, v);
        if (buckets_.size() >= maxAddresses_) {
            // Too many addresses at once to remember; a client spread that wide is the proxy's to stop.
            if (!warnedFull_)
                v.logLines.push_back("limit: " + std::to_string(maxAddresses_) + " addresses tracked for " +
                                     what_ + "; newer ones go unlimited");
            // The full-map warning is logged once; the next address that does get a bucket clears
            // the flag, so a later fill is reported again.
            warnedFull_ = true;
            return v;
        }
        warnedFull_ = false;
        it = buckets_.emplace(address, Bucket{.tokens = double(perMinute_), .updated = now}).first;
    }
    Bucket& b = it->second;
    Refill(b, now);
    if (b.tokens >= 1) {
        b.tokens -= 1;
        // A flood gets one request through now and then; only a quiet minute ends its spell.
        if (b.over && now - b.lastRefusal >= kQuietSpell) {
            v.logLines.push_back(BackUnder(address, b));
            // Ends the spell: the bucket keeps its tokens but loses its refusal counts and over
            // flag.
            b = Bucket{.tokens = b.tokens, .updated = now};
        }
        return v;
    }
    v.allowed = false;
    // Seconds until the bucket reaches one token, rounded up and at least 1: with perMinute 30 and
    // 0.25 tokens left, (1 - 0.25) * 2 = 1.5 gives 2.
    v.retryAfter = std::max(1, int(std::ceil((1 - b.tokens) * 60.0 / perMinute_)));
    ++b.refused;
    ++b.sinceReport;
    b.lastRefusal = now;
    if (!b.over) {
        b.over = true;
        b.reportedAt = now;
        b.sinceReport = 0;
        v.logLines.push_back("limit: " + address + " over " + Limit() + "; refusing");
    } else if (now - b.reportedAt >= kReportEvery) {
        v.logLines.push_back("limit: " + address + " still over " + Limit() + "; " +
                             std::to_string(b.sinceReport) + " refused in the last " +
                             std::to_string(int(now - b.reportedAt)) + " s");
        b.reportedAt = now;
        b.sinceReport = 0;
    }
    return v;
}

std::size_t RateLimiter::Tracked() {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

std::string NormalAddress(const std::string& text) {
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return {};
    static constexpr uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(v6.s6_addr, kMapped, sizeof kMapped) == 0) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string ClientHost(const std::string& peer, const std::string& forwardedFor,
                       const std::vector<std::string>& trustedProxies) {
    std::string address = NormalAddress(peer);
    if (address.empty()) address = peer;
    // Trusted proxies are matched against the normalised peer, so they must be listed in canonical
    // form.
    if (!forwardedFor.empty() &&
        std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end()) {
        // Earlier entries are whatever the client claimed; the last one is what our proxy saw.
        const std::size_t comma = forwardedFor.rfind(',');
        const std::string claimed =
            NormalAddress(Trim(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
        if (!claimed.empty()) address = claimed;
    }
    return address;
}

std::string AddressKey(const std::string& address) {
    in6_addr v6{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    // Zeroes the interface half, so 2001:db8:1:2:3:4:5:6 becomes the key 2001:db8:1:2::/64.
    std::memset(v6.s6_addr + 8, 0, 8);
    char out[INET6_ADDRSTRLEN] = {};
    return std::string(inet_ntop(AF_INET6, &v6, out, sizeof out)) + "/64";
}

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    return AddressKey(ClientHost(peer, forwardedFor, trustedProxies));
}

} // namespace vv
