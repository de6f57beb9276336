/*
 * Converts IPv4 addresses between text, host names and the network-order integers the sockets use.
 * It also lists the local broadcast addresses, tells whether the local line to an address is down,
 * and wraps one non-blocking UDP socket. QuerySessions and AnswerQueries are the two ends of
 * discovery over such sockets: the asker repeats an encoded query carrying the app guid and a
 * nonce to every target, and each host drains its socket a bounded batch at a time, answering with
 * a reply that echoes that nonce. The asker keeps a reply only when its app and nonce match and
 * its instance has not been seen before.
 */
#include "net/net_discovery.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vv {

namespace {

// The address is stored as given, already in network order; only the port is converted.
sockaddr_in MakeAddress(uint32_t ipv4, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ipv4;
    a.sin_port = htons(port);
    return a;
}

// Monotonic milliseconds, so the deadlines in QuerySessions do not move when the wall clock is
// changed.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::string Ipv4ToText(uint32_t ipv4) {
    // INET_ADDRSTRLEN fits the longest dotted quad plus its terminator, so inet_ntop has room for
    // any address.
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = ipv4;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::optional<uint32_t> ResolveIpv4(const std::string& hostName) {
    in_addr a{};
    // Dotted-quad text is taken as it is, with no lookup; only other text goes to the resolver.
    if (inet_pton(AF_INET, hostName.c_str(), &a) == 1) return a.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Only the first IPv4 result is used; a failed lookup or an empty result gives nothing.
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    const uint32_t ipv4 = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return ipv4;
}

std::vector<uint32_t> LocalBroadcastAddresses() {
    std::vector<uint32_t> out;
    ifaddrs* list = nullptr;
    // When the interface list cannot be had, only the limited broadcast address is returned.
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr) continue;
            const uint32_t b = reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr;
            // Several addresses on one network share one broadcast address, which is then asked
            // only once; a zero broadcast address is skipped.
            bool seen = false;
            for (uint32_t o : out)
                seen = seen || o == b;
            if (!seen && b != 0) out.push_back(b);
        }
        freeifaddrs(list);
    }
    // This address is appended whatever the interface list held, so there is always at least one
    // target.
    out.push_back(INADDR_BROADCAST);
    return out;
}

bool LineDownTo(uint32_t ipv4) {
    // The first octet in memory is the address's first octet, so every 127.x.x.x address is
    // loopback, and its line is never down.
    if (reinterpret_cast<const uint8_t*>(&ipv4)[0] == 127) return false;
    ifaddrs* list = nullptr;
    // When the interfaces cannot be listed, the line counts as up.
    if (getifaddrs(&list) != 0) return false;
    bool onNetwork = false, networkUp = false, anyUp = false;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const bool up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        anyUp = anyUp || up;
        const uint32_t address = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        // An interface with no netmask matches only its own address exactly.
        const uint32_t mask =
            i->ifa_netmask ? reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr : 0xFFFFFFFFu;
        if ((address & mask) == (ipv4 & mask)) {
            onNetwork = true;
            networkUp = networkUp || up;
        }
    }
    freeifaddrs(list);
    // For an address on no local network, the answer depends only on whether any non-loopback
    // interface is up.
    return onNetwork ? !networkUp : !anyUp;
}

bool UdpSocket::Open(uint16_t port, bool shared) {
    // Opening again first closes what was open, so one object can be reopened on another port.
    Close();
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    const int one = 1;
    // Broadcast is allowed on every socket, so QuerySessions can send to the addresses from
    // LocalBroadcastAddresses.
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (shared) setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in a = MakeAddress(INADDR_ANY, port);
    // A failed bind leaves the socket closed, so IsOpen then reports false.
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        Close();
        return false;
    }
    return true;
}

void UdpSocket::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

uint16_t UdpSocket::LocalPort() const {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    // After Open(0) this tells which free port the system picked; 0 when the socket is closed or
    // its name cannot be read.
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
    return ntohs(a.sin_port);
}

bool UdpSocket::SendTo(uint32_t ipv4, uint16_t port, std::span<const uint8_t> bytes) {
    if (fd_ < 0) return false;
    const sockaddr_in a = MakeAddress(ipv4, port);
    // True only when the whole datagram went out.
    return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(bytes.size());
}

std::optional<std::vector<uint8_t>> UdpSocket::Receive(uint32_t& fromIpv4, uint16_t& fromPort) {
    if (fd_ < 0) return std::nullopt;
    // Anything larger than this is not ours; MSG_TRUNC tells us so.
    std::vector<uint8_t> buffer(512);
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    // With MSG_TRUNC, recvfrom returns the datagram's full length even when it was cut, so an n
    // above 512 means it did not fit.
    const ssize_t n = recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &fromSize);
    // No datagram waiting, or an error, gives nothing, which ends the callers' drain loops.
    if (n < 0) return std::nullopt;
    fromIpv4 = from.sin_addr.s_addr;
    fromPort = ntohs(from.sin_port);
    if (static_cast<std::size_t>(n) > buffer.size())
        return std::vector<uint8_t>{}; // oversized: an empty datagram
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

bool UdpSocket::Wait(int ms) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A negative wait becomes 0, a mere check, and never an endless wait.
    return poll(&p, 1, ms < 0 ? 0 : ms) > 0;
}

std::vector<FoundSession> QuerySessions(UdpSocket& socket, const std::vector<uint32_t>& targets,
                                        uint16_t port, const NetGuid& app, uint32_t nonce, int totalMs,
                                        int repeatMs, int patienceMs) {
    std::vector<FoundSession> found;
    const auto query = EncodeDiscoveryQuery({app, nonce});
    // Replies left from an earlier listing carry an old nonce and fall out below.
    const int64_t start = NowMs();
    int64_t end = start + totalMs;
    int64_t nextSend = start;
    for (;;) {
        const int64_t now = NowMs();
        if (now >= end) {
            // Nobody yet: a slow or lossy line, or a host's first answer
            // waiting on address resolution, may still answer. The first
            // answer then ends the listing one question later.
            if (!found.empty() || now - start >= patienceMs) break;
            // Example: with totalMs 1000, repeatMs 250, patienceMs 3000 and no answer, the end
            // moves at 1000 to 1250, then to 1500, and so on up to 3000; a reply at 1100 ends the
            // loop at 1250.
            end = std::min<int64_t>(start + patienceMs, now + repeatMs);
        }
        if (now >= nextSend) {
            for (uint32_t t : targets)
                socket.SendTo(t, port, query);
            nextSend = now + repeatMs;
        }
        // Sleeps until the next repeat or the end, whichever comes first, and wakes early when a
        // datagram arrives.
        socket.Wait(static_cast<int>(std::max<int64_t>(0, std::min(nextSend, end) - NowMs())));
        uint32_t fromIpv4 = 0;
        uint16_t fromPort = 0;
        // Drains every datagram waiting before the next round.
        while (auto datagram = socket.Receive(fromIpv4, fromPort)) {
            auto reply = ParseDiscoveryReply(*datagram);
            if (!reply || reply->app != app || reply->nonce != nonce) continue;
            // Replies from one session to each repeated question collapse into the first one,
            // whose source address is kept.
            bool seen = false;
            for (const FoundSession& f : found)
                seen = seen || f.reply.instance == reply->instance;
            if (!seen) found.push_back({std::move(*reply), fromIpv4});
        }
    }
    return found;
}

void AnswerQueries(UdpSocket& socket, const NetGuid& app,
                   const std::function<std::optional<DiscoveryReply>()>& describe) {
    uint32_t fromIpv4 = 0;
    uint16_t fromPort = 0;
    // A flood must not hold the frame: a bounded number per call, the rest waits.
    for (int i = 0; i < 64; ++i) {
        auto datagram = socket.Receive(fromIpv4, fromPort);
        if (!datagram) break;
        const auto query = ParseDiscoveryQuery(*datagram);
        // A source port of 0 gives no address to answer to.
        if (!query || query->app != app || fromPort == 0) continue;
        auto reply = describe();
        if (!reply) continue;
        // The app and the echoed nonce are set here, whatever describe filled in, so the asker can
        // match the reply to its own question.
        reply->app = app;
        reply->nonce = query->nonce;
        socket.SendTo(fromIpv4, fromPort, EncodeDiscoveryReply(*reply));
    }
}

} // namespace vv
