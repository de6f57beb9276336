#pragma once
// The links of one internet session's player to every other player of it:
// one ICE link (ice_link.h) per pair, each with its own credentials and
// candidates, swapped through our service's directory. Each player offers its
// description to each other player alone; whoever sorts first in a pair leads
// that pair's checks. A pair that finds no path tries once more through the
// relay alone, as its other side then does too (a NAT that picks a new port
// for every destination can make the agents give up on every pair, relayed
// ones included).
//
// The session's ENet reaches the others through the links (SessionRoutes):
// a player is named by its directory member's tag, and dialled at its link's
// loopback port. The mesh asks the directory on a thread of its own, often
// while a link waits for the other side, seldom once all are up.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/ice_link.h"
#include "net/net_service.h"

namespace vv {

class IceMesh : public SessionRoutes {
  public:
    struct Peer {
        std::string member;
        std::string name;
        std::string description; // what it offered us; empty: nothing yet
    };
    struct Offer {
        std::string to; // a member
        std::string description;
    };
    // Offers ours (only those not yet taken) and returns the session's other
    // members with what each offered us; nothing when the directory could not
    // be asked (it is asked again soon).
    using Exchange = std::function<std::optional<std::vector<Peer>>(const std::vector<Offer>&)>;

    // The relay and STUN server to link through; nothing while they cannot be
    // had yet (they are asked for again before the first link is made).
    using Servers = std::function<std::optional<IceServers>()>;

    // A member that has offered us nothing this long after the directory took
    // our offer to it has no path: it went without leaving, or its side of
    // the link could not even be made. The other side hears of us within its
    // next turn and offers once it has gathered, which takes as long as ours.
    static constexpr std::chrono::milliseconds kAnswerWithin{std::chrono::seconds(30)};

    // `self`: this player's directory member ("host" for the host).
    IceMesh(std::string self, Servers servers, Exchange exchange,
            std::chrono::milliseconds answerWithin = kAnswerWithin);
    ~IceMesh() override;
    IceMesh(const IceMesh&) = delete;
    IceMesh& operator=(const IceMesh&) = delete;

    // The tag a member's link goes by in the session's rosters: its name's
    // eight hexadecimal digits; 0 for the host, whose name is not a number.
    static uint32_t Tag(const std::string& member);

    void Listening(uint16_t port) override;
    std::optional<uint16_t> PortOf(uint32_t tag) override;
    std::optional<uint32_t> TagOf(uint16_t port) override;

    struct LinkReport {
        std::string member, name;
        LinkPath path = LinkPath::None;
        bool failed = false; // for good: the relay alone found no path either
    };
    std::vector<LinkReport> Links() const;
    // Every member the directory listed so far has a path, or has none for good.
    bool Settled() const;
    // Some member has been heard of in the directory.
    bool Heard() const;
    // Asks the directory now rather than at the next turn: something changed
    // that the others should hear of at once.
    void Wake();

  private:
    struct Pair {
        std::string name;
        std::unique_ptr<IceLink> link;
        std::string applied; // the description this link was given
        std::string stale;   // the other side's description to an attempt given up
        std::string offered; // ours, as the directory has it
        std::chrono::steady_clock::time_point offeredAt;
        int attempts = 1;
        bool relayOnly = false;
    };
    void Run();
    // No path to this member, and no try left that could find one.
    bool GaveUp(const Pair& pair) const;
    void Restart(Pair& pair, const std::string& member);
    std::unique_ptr<IceLink> NewLink(const std::string& member, bool relayOnly) const;
    void Take(const std::vector<Peer>& peers);

    const std::string self_;
    const Servers serversFrom_;
    const Exchange exchange_;
    const std::chrono::milliseconds answerWithin_;
    IceServers servers_; // once had
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, Pair> pairs_;
    std::vector<std::unique_ptr<IceLink>> retired_; // let go of outside the lock
    uint16_t localPort_ = 0;
    bool stop_ = false;
    bool woken_ = false;
    std::thread thread_;
};

} // namespace vv
