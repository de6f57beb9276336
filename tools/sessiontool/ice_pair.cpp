#include "ice_pair.h"

#include <enet/enet.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "net/ice_link.h"
#include "shell/internet_links.h"
#include "store/directory_client.h"

namespace vv::tool {

namespace {

using Clock = std::chrono::steady_clock;
// Bounds for a machine busy with other work; linking takes a second or two.
constexpr auto kMeetWithin = std::chrono::seconds(120);
constexpr auto kLinkWithin = std::chrono::seconds(60);
constexpr auto kAskEvery = std::chrono::milliseconds(300);
// Well within the shortest entry life a service is likely to set.
constexpr auto kRefreshEvery = std::chrono::seconds(10);

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Offers this player's description until the other player's is there; one
// already tried (`skip`) is the other player's last attempt, not its next.
std::optional<DirectoryPeer> Meet(DirectoryClient& client, const Membership& m, const std::string& player,
                                  const std::string& description, const std::string& skip) {
    // The host keeps its entry alive meanwhile: a joiner may be slower than
    // an entry lives without a refresh.
    auto refreshed = Clock::now();
    for (const auto until = Clock::now() + kMeetWithin; Clock::now() < until;
         std::this_thread::sleep_for(kAskEvery)) {
        if (m.member == kHostMember && Clock::now() - refreshed > kRefreshEvery) {
            client.Refresh(HostedSession{m, 0}, 1, false);
            refreshed = Clock::now();
        }
        const auto peers = client.Peers(m, player, description);
        if (!peers) continue;
        for (const DirectoryPeer& p : *peers)
            if (!p.candidates.empty() && p.candidates != skip) return p;
    }
    return std::nullopt;
}

template <class Done> bool WaitFor(Done done, Clock::duration within) {
    for (const auto until = Clock::now() + within; Clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (done()) return true;
    return false;
}

// The ENet side once the path is up: names, one round trip, then the lines.
int Converse(ENetHost* enet, IceLink& link, const std::string& player, bool connect) {
    ENetPeer* peer = nullptr;
    if (connect) {
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = link.ShimPort();
        peer = enet_host_connect(enet, &to, 1, 0);
    }
    auto send = [&](const std::string& text) {
        if (peer)
            enet_peer_send(peer, 0, enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE));
    };
    std::string other;
    bool connected = false, inputOpen = true, linked = false;
    std::string pending;
    const auto until = Clock::now() + kLinkWithin;
    for (;;) {
        ENetEvent e;
        while (enet_host_service(enet, &e, 5) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                peer = e.peer;
                connected = true;
                send("HELLO " + player);
                send("PING " + std::to_string(NowMs()));
            } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                Line("CLOSE");
                return linked ? 0 : 1;
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                const std::string text(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength);
                enet_packet_destroy(e.packet);
                if (text.rfind("HELLO ", 0) == 0) {
                    other = text.substr(6);
                } else if (text.rfind("PING ", 0) == 0) {
                    send("PONG " + text.substr(5));
                } else if (text.rfind("PONG ", 0) == 0) {
                    const int64_t rtt = NowMs() - std::stoll(text.substr(5));
                    Line("LINK " + other + " " + LinkPathName(link.Path()) + " " + std::to_string(rtt));
                    linked = true;
                } else if (text.rfind("MSG ", 0) == 0) {
                    Line("MSG " + other + ": " + text.substr(4));
                }
            }
        }
        if (!linked && Clock::now() > until) {
            Line("LINK FAILED no answer over the path");
            return 1;
        }
        if (!linked) continue;
        pollfd p{0, POLLIN, 0};
        if (inputOpen && poll(&p, 1, 0) > 0) {
            char buffer[4096];
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0)
                inputOpen = false;
            else
                pending.append(buffer, std::size_t(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                send("MSG " + pending.substr(0, end));
        }
        if (!inputOpen) {
            // What was sent goes out before the goodbye.
            enet_host_flush(enet);
            enet_peer_disconnect_later(peer, 0);
            WaitFor(
                [&] {
                    ENetEvent d;
                    while (enet_host_service(enet, &d, 5) > 0)
                        if (d.type == ENET_EVENT_TYPE_DISCONNECT) return true;
                    return false;
                },
                std::chrono::seconds(10));
            Line("CLOSE");
            return 0;
        }
    }
    (void)connected;
}

// One try at a link: gathers, swaps descriptions through the directory and
// waits for a path. Null (and `why`) when none was found; `remote` is the
// other player's description once it came.
std::unique_ptr<IceLink> Attempt(DirectoryClient& client, const Membership& self, const std::string& player,
                                 bool host, const IceServers& servers, uint16_t port, const std::string& skip,
                                 std::string& remote, std::string& why) {
    auto link = std::make_unique<IceLink>(host, servers, port);
    if (!WaitFor([&] { return link->LocalDescription().has_value() || link->Failed(); }, kLinkWithin) ||
        !link->LocalDescription()) {
        why = "no candidates";
        return nullptr;
    }
    // On standard error, for whoever must find out why a path was not found.
    std::cerr << "sessiontool: offering " << *link->LocalDescription() << "\n";
    const auto other = Meet(client, self, player, *link->LocalDescription(), skip);
    if (!other || !link->SetRemoteDescription(other->candidates)) {
        why = "the other player did not come";
        return nullptr;
    }
    std::cerr << "sessiontool: offered " << other->candidates << "\n";
    remote = other->candidates;
    if (!WaitFor([&] { return link->Path() != LinkPath::None || link->Failed(); }, kLinkWithin) ||
        link->Path() == LinkPath::None) {
        why = "no path";
        return nullptr;
    }
    return link;
}

} // namespace

int IcePair(const std::string& directory, bool host, const std::string& session, const std::string& player) {
    enet_initialize();
    DirectoryClient client(directory);
    ENetAddress any{};
    enet_address_set_host(&any, "127.0.0.1");
    ENetHost* enet = enet_host_create(&any, 2, 1, 0, 0);
    if (!enet) {
        Line("LINK FAILED no socket");
        return 1;
    }
    ENetAddress bound{};
    enet_socket_get_address(enet->socket, &bound);
    struct Release {
        ENetHost* h;
        ~Release() {
            enet_host_destroy(h);
            enet_deinitialize();
        }
    } release{enet};

    std::optional<Membership> self;
    if (host) {
        const auto hosted = client.Announce({.name = session,
                                             .players = 1,
                                             .maxPlayers = 2,
                                             .port = bound.port,
                                             .discoveryPort = bound.port,
                                             .instance = {}});
        if (!hosted) {
            Line("UNLISTED " + client.LastError());
            return 1;
        }
        Line("LISTED " + hosted->host.sessionId);
        self = hosted->host;
    } else {
        const auto rows = client.List();
        if (!rows) {
            Line("INTERNET UNAVAILABLE " + client.LastError());
            return 1;
        }
        for (const DirectorySession& s : *rows) {
            if (s.name != session) continue;
            std::vector<DirectoryPeer> peers;
            self = client.Join(s.id, player, "", peers);
            break;
        }
        if (!self) {
            Line("Session '" + session + "' not found");
            return 1;
        }
    }
    IceServers servers = RelayServersFor(client, *self);
    if (!servers.turnPort) std::cerr << "sessiontool: no relay: " << client.LastError() << "\n";
    std::string tried, why;
    std::unique_ptr<IceLink> link = Attempt(client, *self, player, host, servers, bound.port, "", tried, why);
    if (!link && !tried.empty() && servers.turnPort) {
        // A NAT that picks a new port for every destination lets none of the
        // checked pairs through, and the agents may give up on the relayed
        // ones with the rest; the relay alone always carries, so both
        // players, having failed together, try once more through it.
        std::cerr << "sessiontool: " << why << "; trying the relay alone\n";
        servers.relayOnly = true;
        const std::string first = tried;
        link = Attempt(client, *self, player, host, servers, bound.port, first, tried, why);
    }
    if (!link) {
        Line("LINK FAILED " + why);
        return 1;
    }
    // The host's entry has done its work: nobody else is let in.
    if (host) client.Withdraw(HostedSession{*self, 0});
    return Converse(enet, *link, player, !host);
}

} // namespace vv::tool
