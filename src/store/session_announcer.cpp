/*
 * Keeps one session listed in a directory service from a thread of its own, which the constructor
 * starts and the destructor stops. SetPlayers and Hosted are called from other threads and share
 * session_, hosted_, changed_ and stop_ with Run, all under mutex_. Run takes a snapshot, does its
 * network request unlocked, publishes the result, then sleeps until a change, a stop or the next
 * beat. After the loop ends it withdraws the entry.
 */
#include "store/session_announcer.h"

#include <chrono>

namespace vv {

SessionAnnouncer::SessionAnnouncer(std::string baseUrl, Announcement session, Report report,
                                   HttpLimits limits)
    : client_(std::move(baseUrl), limits), report_(std::move(report)), session_(std::move(session)) {
    // Started in the body, so every member is already built when Run first reads it.
    thread_ = std::thread([this] { Run(); });
}

SessionAnnouncer::~SessionAnnouncer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SessionAnnouncer::SetPlayers(int players, bool playing) {
    {
        std::lock_guard lock(mutex_);
        // Unchanged values leave changed_ down, so the loop does not send an extra refresh.
        if (session_.players == players && session_.playing == playing) return;
        session_.players = players;
        session_.playing = playing;
        changed_ = true;
    }
    wake_.notify_all();
}

std::optional<HostedSession> SessionAnnouncer::Hosted() const {
    std::lock_guard lock(mutex_);
    return hosted_;
}

void SessionAnnouncer::Run() {
    std::optional<HostedSession> hosted;
    bool reportedFailure = false;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The request runs unlocked. A SetPlayers call made meanwhile raises changed_ again, so
        // the next wait returns at once.
        const Announcement now = session_;
        changed_ = false;
        lock.unlock();
        int waitSeconds = kRetrySeconds;
        if (hosted) {
            switch (client_.Refresh(*hosted, now.players, now.playing)) {
            case DirectoryClient::Refreshed::Ok:
                break;
            case DirectoryClient::Refreshed::Gone:
                hosted.reset();
                waitSeconds = 0;
                break;
            case DirectoryClient::Refreshed::Failed:
                // The entry outlives a few lost refreshes; keep trying on the usual beat.
                break;
            }
        } else {
            hosted = client_.Announce(now);
            if (hosted) {
                reportedFailure = false;
                report_(Event::Listed, hosted->host.sessionId);
            } else if (!reportedFailure) {
                reportedFailure = true;
                report_(Event::Unlisted, client_.LastError());
            }
        }
        if (hosted) waitSeconds = hosted->refreshEvery;
        lock.lock();
        hosted_ = hosted;
        wake_.wait_for(lock, std::chrono::seconds(waitSeconds), [this] { return stop_ || changed_; });
    }
    hosted_.reset();
    lock.unlock();
    // hosted_ is cleared under the lock first, so Hosted reports nothing while this last request
    // runs.
    if (hosted) client_.Withdraw(*hosted);
}

} // namespace vv
