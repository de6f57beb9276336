#pragma once
// The HTTP side of the session directory: what each request may carry, who
// may change an entry, which addresses go to whom, and the per-address limits
// in front of it all. It speaks in request bodies and replies, not sockets,
// so tests drive it with the clock in their hand.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory_keys.h"
#include "rate_limit.h"
#include "session_directory.h"

namespace vv {

struct DirectoryOptions {
    int sessionTtl = 60;     // seconds an entry stays listed without a refresh
    int rows = 200;          // entries in one listing at most
    int perAddress = 8;      // live entries one address may have announced
    int maxSessions = 20000; // live entries in all
    // Per address: announcements, refreshes, joins, the links' asking...; 0:
    // no limit. Players behind one router share an address, and each of them
    // asks twice a second while linking and every 2 s after.
    int changesPerMinute = 600;
    int listsPerMinute = 600;          // per address; 0: no limit
    std::vector<std::string> turnUris; // where the relay is, as clients should be told
    int turnTtl = 600;                 // seconds relay credentials stay good
};

struct DirectoryReply {
    int status = 200;
    std::string body;
    int retryAfter = 0; // for 429
    std::vector<std::string> logLines;
};

// The longest session or player name taken, in bytes; the game's own fit in far less.
inline constexpr std::size_t kMaxDirectoryName = 64;
// The longest description of how to reach a player directly.
inline constexpr std::size_t kMaxCandidates = 1024;

class DirectoryService {
  public:
    // `serverSecret` is the one the score tokens are signed with; `turnSecret`
    // the relay's shared secret, none when no relay is offered.
    DirectoryService(DirectoryOptions options, std::unique_ptr<SessionDirectory> store,
                     const std::string& serverSecret, std::optional<std::string> turnSecret);

    // One request to `path` (one of the kDirectory*Path), with its POST body.
    // `host` is the client's address as seen (through a trusted proxy); `now`
    // wall-clock seconds; `steady` seconds on a steady clock, for the limits.
    DirectoryReply Handle(std::string_view path, std::string_view body, const std::string& host, int64_t now,
                          double steady);

    // For the start-up lines.
    std::vector<std::string> Describe() const;

  private:
    DirectoryReply List(int64_t now);
    DirectoryReply Announce(const Form& form, const std::string& host, int64_t now);
    DirectoryReply Refresh(const Form& form, int64_t now);
    DirectoryReply Withdraw(const Form& form);
    DirectoryReply Join(const Form& form, int64_t now);
    DirectoryReply Peers(const Form& form, int64_t now);
    DirectoryReply Relay(const Form& form, int64_t now);
    // The entry and member a form speaks for, when its secret is right.
    std::optional<std::pair<std::string, std::string>> Speaker(const Form& form) const;
    std::string PeerLines(const std::string& id, const std::string& except, int64_t now);
    void ForgetExpired(int64_t now, DirectoryReply& reply);

    DirectoryOptions options_;
    std::unique_ptr<SessionDirectory> store_;
    DirectoryKeys keys_;
    std::optional<std::string> turnSecret_;
    RateLimiter changeLimit_, listLimit_;
    std::atomic<int64_t> lastForget_{0};
};

} // namespace vv
