#pragma once
// The network side of one open session, on a thread of its own: ENet's service
// calls, the links' beats and loss detection, admitting joiners while this
// player hosts, and answering listings. A game thread that stalls (a modal
// box, a window drag, a slow disk) therefore never costs the player its links.
//
// Everything the game must hear of (players added and deleted, messages, the
// host role, a lost line) waits in one queue, in the order it happened, until
// the game's thread takes it. Nothing on the service thread ever waits for the
// game, so the game may stop a session from inside any of its own handlers.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/net_discovery.h"
#include "net/net_guid.h"

namespace vv {

struct ServiceEvent {
    enum class Kind {
        Add,     // a player the host let in
        Delete,  // a player that left or whose link died
        Message, // game bytes from a player
        Host,    // this player became host, or stopped being host
        Lost,    // our own line is down: the session is gone for us
    };
    Kind kind = Kind::Message;
    uint32_t id = 0;            // the player added, deleted or speaking
    std::string name;           // Add
    bool isHost = false;        // Host
    std::vector<uint8_t> bytes; // Message
};

// How an internet session's players reach each other when they cannot be
// reached at their addresses: each other player is behind a link of its own
// (ice_link.h) with a loopback port standing in for it. The host names such a
// player in its roster by the link's tag, which every player's links agree on,
// instead of an address; a tag nobody's link knows is an address, as before.
// The host itself is tag 0. Called on the session's service thread.
class SessionRoutes {
  public:
    virtual ~SessionRoutes() = default;
    // Our links' port, once it is bound: what the links receive goes there.
    virtual void Listening(uint16_t port) = 0;
    // The loopback port standing for the player with `tag`; nothing when no
    // link has that tag.
    virtual std::optional<uint16_t> PortOf(uint32_t tag) = 0;
    // The tag of the link standing at loopback port `port`, if one does.
    virtual std::optional<uint32_t> TagOf(uint16_t port) = 0;
};

// What a player's link is like, for diagnostics.
struct LinkState {
    bool linked = false;         // greeted both ways
    uint32_t roundTripMs = 0;    // ENet's mean round trip once linked
    std::optional<uint32_t> tag; // the routes' tag, when it came through them
};

struct ServiceSettings {
    NetGuid app;
    uint16_t port = kDefaultSessionPort; // preferred; any free port if it is taken
    uint16_t discoveryPort = kDefaultDiscoveryPort;
    int limit = int(kMaxSessionPlayers); // players a host admits, itself included
    std::string sessionName;
    uint32_t localId = 0;
    std::string localName;
    // Messages shorter than this are a player's current state, not news: of
    // those from one player only the newest waits for the game, so a stalled
    // game's queue grows with what must be told, not with time. 0: none.
    //
    // Our own state goes out the same way: only the newest counts, so one
    // lost on the line is not sent again, and those after it do not wait for
    // it. It still keeps its place among our messages: it is never raised
    // after a message we sent after it, nor before one we sent before it.
    // The state we sent last, with nothing after it, is made sure of a moment
    // later, so a player who stops is seen where it stopped.
    std::size_t latestOnlyBelow = 0;
    // Our own state goes out guaranteed, as a message does (for comparison).
    bool guaranteedState = false;
    // Called on the service thread whenever events start waiting in an empty
    // queue, so a game asleep between frames can wake for them.
    std::function<void()> onWaiting;
    // Internet sessions: where the others are reached; none on a LAN or by address.
    std::shared_ptr<SessionRoutes> routes;
};

struct RosterEntry {
    uint32_t id = 0;
    std::string name;
};

// Why a join did not get in.
enum class JoinFailure {
    None,
    NoSocket, // this machine could not open one
    NoAnswer, // the host did not answer: it has gone, or the line is down
    Full,     // the host turned us away: no room left
    Refused,  // the host turned us away for another reason (not that session, no longer host)
};

class SessionService {
  public:
    // Hosts a new session; null when no socket can be had.
    static std::unique_ptr<SessionService> Host(const ServiceSettings& settings, const NetGuid& instance);
    // Asks the host at `hostIpv4:hostPort` to let us into `instance` and waits
    // for its answer, as long as the link may take to give up on a bad line,
    // then a few seconds at most for the links to the others. Null when
    // refused or unanswered, with `failure` saying which. `others` receives
    // the players already in the session, in join order; later changes come
    // as events. `waiting` runs every few milliseconds meanwhile, on the
    // caller's thread.
    static std::unique_ptr<SessionService> Join(const ServiceSettings& settings, const NetGuid& instance,
                                                uint32_t hostIpv4, uint16_t hostPort,
                                                std::vector<RosterEntry>& others, JoinFailure& failure,
                                                const std::function<void()>& waiting = {});
    // Stops the thread (if `Stop` has not already) and waits for it.
    ~SessionService();
    SessionService(const SessionService&) = delete;
    SessionService& operator=(const SessionService&) = delete;

    // Guaranteed and in order; target 0 is every other player. A player whose
    // link is still being made gets it once the link is up. A state (shorter
    // than `latestOnlyBelow`) is not guaranteed, only its newest.
    void Send(uint32_t target, std::span<const uint8_t> payload);
    // Moves every waiting event to the end of `out`.
    void TakeEvents(std::deque<ServiceEvent>& out);
    // How many events wait; for tests and diagnostics.
    std::size_t Waiting() const;
    // Asks the thread to say goodbye to everyone and end. Returns at once.
    void Stop();
    // The thread has ended: destroying the service no longer waits.
    bool Ended() const;
    uint16_t ListenPort() const;
    // The network goes silent both ways, as when a cable is pulled.
    void DropLine();
    // Whether the session's players are in a game: listings are told so.
    void SetInPlay(bool inPlay);
    // The link to player `id`; nothing for a player not (or no longer) there.
    std::optional<LinkState> Link(uint32_t id) const;

  private:
    struct State;
    static std::unique_ptr<State> NewState(const ServiceSettings& settings, const NetGuid& instance);
    explicit SessionService(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

} // namespace vv
