#pragma once
// Keeps a hosted session listed in our service's directory while it is open:
// announces it, refreshes it with the current players and state, announces
// it again when the entry was lost (the service restarted, or could not be
// reached for longer than an entry lives), and withdraws it at the end. It
// runs on a thread of its own, so a slow or absent service never holds up
// the session or the game.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "store/directory_client.h"

namespace vv {

class SessionAnnouncer {
  public:
    // Listed: the entry is (again) in the directory, `detail` its identifier.
    // Unlisted: announcing failed, `detail` says why; it is tried again.
    enum class Event { Listed, Unlisted };
    // Called on the announcer's own thread.
    using Report = std::function<void(Event, const std::string& detail)>;

    SessionAnnouncer(std::string baseUrl, Announcement session, Report report, HttpLimits limits = {});
    // Withdraws the entry, waiting for that one request.
    ~SessionAnnouncer();
    SessionAnnouncer(const SessionAnnouncer&) = delete;
    SessionAnnouncer& operator=(const SessionAnnouncer&) = delete;

    // The directory hears of a change at once, not at the next refresh.
    void SetPlayers(int players, bool playing);
    // The entry as listed now, with the host's secret; nothing while unlisted.
    std::optional<HostedSession> Hosted() const;

  private:
    void Run();

    // Seconds between attempts while the service cannot be reached or refuses.
    static constexpr int kRetrySeconds = 10;

    DirectoryClient client_;
    Report report_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Announcement session_;
    std::optional<HostedSession> hosted_;
    bool changed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace vv
