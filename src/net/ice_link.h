#pragma once
// One link between two players that need not be reachable from outside: an
// ICE agent (libnice) finds the best path it can - straight across a LAN,
// through both players' NATs by hole punching, or through a TURN relay when
// neither NAT lets a punched path through - and carries datagrams over it.
//
// The session's links stay ENet's: ENet sends to a loopback port of the link
// (`ShimPort`) as if it were the other player, the link forwards what comes
// from `localPort` over the chosen path, and what arrives from the other
// player is handed to `localPort` from that same loopback port. ENet's
// reliability, ordering and beats are untouched; the path below it changes.
//
// The agent runs on a thread of its own; every method is safe from any thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vv {

struct IceServers {
    // Both as IPv4 addresses or names; a port of 0 leaves that server out.
    std::string stunHost;
    uint16_t stunPort = 0;
    std::string turnHost;
    uint16_t turnPort = 0;
    std::string turnUsername, turnPassword;
    // Only relayed paths are tried: for tests and diagnostics.
    bool relayOnly = false;
    // The local addresses to offer (IPv4 text); empty: every interface's but
    // loopback. Tests on one machine offer 127.0.0.1.
    std::vector<std::string> localAddresses;
    // A link with no path this long after it got the other side's description
    // has failed, whatever the agent says: the agent never gives up when no
    // pair of candidates can be checked at all (an other side that offers
    // only addresses of another family). Far beyond what a relayed link takes
    // to come up on a busy machine.
    std::chrono::milliseconds noPathAfter{std::chrono::seconds(30)};
};

// "turn:HOST:PORT" (or "stun:"), as our service lists its relays, into the
// host and port; nothing for anything else.
std::optional<std::pair<std::string, uint16_t>> ParseIceUri(const std::string& uri,
                                                            const std::string& scheme);

enum class LinkPath {
    None,    // not linked (yet)
    Direct,  // both players' own addresses: a LAN, or no NAT between them
    Punched, // through a NAT, by the addresses the other side of it sees
    Relay,   // through the TURN relay
};
const char* LinkPathName(LinkPath path);

class IceLink {
  public:
    // `controlling`: exactly one side of a pair (the host) says so.
    // `localPort`: where this player's ENet listens on loopback.
    IceLink(bool controlling, const IceServers& servers, uint16_t localPort);
    ~IceLink();
    IceLink(const IceLink&) = delete;
    IceLink& operator=(const IceLink&) = delete;

    // False when no agent or loopback port could be had.
    bool Ok() const;
    // This side's credentials and candidates on one line of printable ASCII,
    // for the other player (through our service); nothing until every
    // candidate is known.
    std::optional<std::string> LocalDescription() const;
    // The other player's description; false when it cannot be read.
    bool SetRemoteDescription(const std::string& description);
    // Where the local ENet sends to reach the other player.
    uint16_t ShimPort() const;
    // Where the local ENet listens, when it was not known at the start (0:
    // nowhere yet; what arrives meanwhile is dropped, and sent again).
    void SetLocalPort(uint16_t localPort);
    // The path in use once linked; None before, and after a failure.
    LinkPath Path() const;
    bool Failed() const;

  private:
    struct Agent;
    std::unique_ptr<Agent> a_;
};

} // namespace vv
