#pragma once
// Finding sessions: a plain UDP question ("any sessions of this application?")
// sent by broadcast or straight to one address, answered by each session's
// current host from a socket on the fixed discovery port.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/net_packets.h"

namespace vv {

inline constexpr uint16_t kDefaultDiscoveryPort = 28460;
inline constexpr uint16_t kDefaultSessionPort = 28461;

// IPv4 addresses are kept as the octets lie in memory (network order), the
// form the sockets and ENet use.
std::string Ipv4ToText(uint32_t ipv4);
std::optional<uint32_t> ResolveIpv4(const std::string& hostName);

// The broadcast address of every IPv4 interface that is up and can broadcast
// (so a second adapter or a VPN is asked too), then 255.255.255.255.
std::vector<uint32_t> LocalBroadcastAddresses();

// Whether this machine has lost its own way to `ipv4`: the interface on that
// address's network is down or has no carrier (a pulled cable), or, for an
// address beyond every local network, so is every interface but loopback.
bool LineDownTo(uint32_t ipv4);

// A UDP socket that closes itself.
class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket() { Close(); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

    // Port 0 picks a free one. `shared` lets several sockets on one machine
    // take the same port, so every session host there hears a broadcast.
    bool Open(uint16_t port, bool shared);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    uint16_t LocalPort() const;

    bool SendTo(uint32_t ipv4, uint16_t port, std::span<const uint8_t> bytes);
    // One datagram if one waits (never blocks); its source in `fromIpv4`/`fromPort`.
    std::optional<std::vector<uint8_t>> Receive(uint32_t& fromIpv4, uint16_t& fromPort);
    // Waits up to `ms` for a datagram; true if one is there.
    bool Wait(int ms);

  private:
    int fd_ = -1;
};

struct FoundSession {
    DiscoveryReply reply;
    uint32_t hostIpv4 = 0; // where the reply came from
};

// Asks `targets` on `port` from `socket`, repeating the question so that one
// lost datagram does not hide a session, and collects the distinct sessions
// that answer within `totalMs`, full ones included. When none has answered
// by then it keeps asking, up to `patienceMs`, until one does.
std::vector<FoundSession> QuerySessions(UdpSocket& socket, const std::vector<uint32_t>& targets,
                                        uint16_t port, const NetGuid& app, uint32_t nonce, int totalMs,
                                        int repeatMs, int patienceMs);

// The host's side: answers the well-formed questions that carry `app`.
// `describe` fills in the reply (nullopt: stay silent, e.g. when full).
void AnswerQueries(UdpSocket& socket, const NetGuid& app,
                   const std::function<std::optional<DiscoveryReply>()>& describe);

} // namespace vv
