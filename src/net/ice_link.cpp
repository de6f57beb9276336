/*
 * Carries a local ENet host's UDP traffic to one peer over an ICE connection made with libnice.
 * IceLink owns an Agent, and Start builds everything: a loopback UDP socket (the shim), a
 * NiceAgent on its own GMainContext with the STUN and TURN servers from IceServers, candidate
 * gathering, and a thread that runs the loop. Datagrams ENet sends to the shim go out on the
 * selected pair once the agent is ready, and datagrams from the peer are passed on from the shim
 * to ENet's port. The local SDP appears, flattened to one line, when gathering ends.
 * SetRemoteDescription feeds in the peer's SDP and arms the give-up timer. Path and Failed read
 * atomics that the agent thread writes.
 */
#include "net/ice_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <netinet/in.h>
#include <nice/agent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "net/net_discovery.h"

namespace vv {

namespace {

// There is one stream with a single component, and every send, receive attachment, relay setting
// and selected-pair query names it.
constexpr guint kComponent = 1;
// SDP's lines travel joined by this, which no SDP line holds.
constexpr char kLineMark = '|';
// Caps how long the destructor waits for nice_agent_close_async before the loop is quit anyway.
constexpr guint kCloseMs = 2000;

// A relayed candidate on either end makes the path a relay, and two host candidates make it
// direct. Any other mix counts as punched.
LinkPath PathOf(NiceCandidateType local, NiceCandidateType remote) {
    if (local == NICE_CANDIDATE_TYPE_RELAYED || remote == NICE_CANDIDATE_TYPE_RELAYED) return LinkPath::Relay;
    if (local == NICE_CANDIDATE_TYPE_HOST && remote == NICE_CANDIDATE_TYPE_HOST) return LinkPath::Direct;
    return LinkPath::Punched;
}

// libnice is handed the STUN and TURN servers as dotted IPv4 text, so a name is resolved first.
// The result is empty when it does not resolve.
std::optional<std::string> Ipv4Of(const std::string& host) {
    const auto ip = ResolveIpv4(host);
    if (!ip) return std::nullopt;
    return Ipv4ToText(*ip);
}

} // namespace

// Splits "scheme:host:port", with any "?query" cut off. For example, "turn:H:3478?transport=udp"
// with scheme "turn" gives (H, 3478). The last colon separates the port, and a host that would be
// empty is rejected.
std::optional<std::pair<std::string, uint16_t>> ParseIceUri(const std::string& uri,
                                                            const std::string& scheme) {
    const std::string prefix = scheme + ":";
    if (uri.rfind(prefix, 0) != 0) return std::nullopt;
    std::string rest = uri.substr(prefix.size());
    rest = rest.substr(0, rest.find('?')); // "?transport=udp"
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    const std::string port = rest.substr(colon + 1);
    // Checking for 1 to 5 digits first means stoul cannot throw here, since the largest value is
    // 99999, and the range test then bounds the port to 1..65535.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long n = std::stoul(port);
    if (n == 0 || n > 65535) return std::nullopt;
    return std::make_pair(rest.substr(0, colon), uint16_t(n));
}

const char* LinkPathName(LinkPath path) {
    switch (path) {
    case LinkPath::Direct:
        return "direct";
    case LinkPath::Punched:
        return "punched";
    case LinkPath::Relay:
        return "relay";
    case LinkPath::None:
        break;
    }
    return "none";
}

// Shared between the caller's thread and the agent's thread. The atomics and the mutex-guarded
// fields are what IceLink's getters read.
struct IceLink::Agent {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    NiceAgent* agent = nullptr;
    GSource* shimSource = nullptr;
    GSource* giveUp = nullptr; // guarded by `mutex`
    std::chrono::milliseconds noPathAfter{0};
    guint stream = 0;
    int shim = -1;
    uint16_t shimPort = 0;
    // Written by SetLocalPort on the caller's thread and read by Received and Forward on the agent
    // thread. A value of 0 means ENet's port is not known yet.
    std::atomic<uint16_t> localPort{0}; // host order
    std::thread thread;

    mutable std::mutex mutex;
    std::optional<std::string> description;
    std::atomic<LinkPath> path{LinkPath::None};
    std::atomic<bool> failed{false};
    std::atomic<bool> ready{false};

    // From the other player to the local ENet.
    static void Received(NiceAgent*, guint, guint, guint len, gchar* buf, gpointer self) {
        // Sends each datagram from the peer to ENet on loopback from the shim socket, so ENet sees
        // the shim port as its peer. Datagrams are discarded while localPort is 0.
        Agent& a = *static_cast<Agent*>(self);
        const uint16_t port = a.localPort;
        if (port == 0) return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(port);
        sendto(a.shim, buf, len, 0, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }

    // From the local ENet to the other player; before the path is up its
    // datagrams are dropped, and ENet sends them again.
    static gboolean Forward(gint fd, GIOCondition, gpointer self) {
        Agent& a = *static_cast<Agent*>(self);
        char buffer[2048];
        // The shim socket is non-blocking, so this loop drains every queued datagram in one
        // callback and stops when recvfrom fails on an empty queue.
        for (;;) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n =
                recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0) break;
            // Only our own ENet speaks through this port.
            if (from.sin_port != htons(a.localPort) || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
                continue;
            // Before the agent is ready no pair is selected, so datagrams are discarded rather
            // than queued.
            if (a.ready) nice_agent_send(a.agent, a.stream, kComponent, guint(n), buffer);
        }
        return G_SOURCE_CONTINUE;
    }

    static void GatheringDone(NiceAgent* agent, guint stream, gpointer self) {
        Agent& a = *static_cast<Agent*>(self);
        // Flattens the SDP to one line: each CR is dropped and each LF becomes kLineMark, so
        // "a\r\nb\r\n" turns into "a|b|". The description becomes visible to LocalDescription only
        // here, under the mutex.
        gchar* sdp = nice_agent_generate_local_sdp(agent);
        std::string line;
        for (const char* p = sdp; p && *p; ++p) {
            if (*p == '\r') continue;
            line += *p == '\n' ? kLineMark : *p;
        }
        g_free(sdp);
        std::lock_guard lock(a.mutex);
        a.description = line;
    }

    static void StateChanged(NiceAgent* agent, guint stream, guint component, guint state, gpointer self) {
        Agent& a = *static_cast<Agent*>(self);
        // Clearing ready on failure stops Forward from sending on a pair that no longer works.
        if (state == NICE_COMPONENT_STATE_FAILED) {
            a.ready = false;
            a.path = LinkPath::None;
            a.failed = true;
            return;
        }
        // Connected: a pair works, its nomination may follow; either carries.
        if (state != NICE_COMPONENT_STATE_READY && state != NICE_COMPONENT_STATE_CONNECTED) return;
        NiceCandidate* local = nullptr;
        NiceCandidate* remote = nullptr;
        // If the selected pair cannot be read, ready is still set and the path keeps its earlier
        // value, which is None on a first connection.
        if (nice_agent_get_selected_pair(agent, stream, component, &local, &remote) && local && remote)
            a.path = PathOf(local->type, remote->type);
        a.ready = true;
    }

    // The selected pair may change after READY (a better one checked later).
    static void PairChanged(NiceAgent*, guint, guint, NiceCandidate* local, NiceCandidate* remote,
                            gpointer self) {
        Agent& a = *static_cast<Agent*>(self);
        if (a.ready && local && remote) a.path = PathOf(local->type, remote->type);
    }

    // Each early false return leaves its partial resources for ~Agent to release. The thread is
    // started last, so Ok() stays false after any failure. Signals and the receive callback are
    // attached before gathering starts, so the end of gathering cannot be missed.
    bool Start(bool controlling, const IceServers& servers, uint16_t enetPort) {
        localPort = enetPort;
        noPathAfter = servers.noPathAfter;
        shim = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (shim < 0) return false;
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof bound;
        // Binding with port 0 lets the kernel pick a free port, which getsockname then reads back
        // into shimPort.
        if (bind(shim, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
            getsockname(shim, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
            return false;
        shimPort = ntohs(bound.sin_port);

        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        agent = nice_agent_new(context, NICE_COMPATIBILITY_RFC5245);
        if (!agent) return false;
        // UPnP and ICE-TCP are turned off, so only UDP candidates are gathered. relayOnly forces
        // every path through the TURN relay.
        g_object_set(agent, "controlling-mode", gboolean(controlling), "upnp", FALSE, "ice-tcp", FALSE,
                     "force-relay", gboolean(servers.relayOnly), nullptr);
        // A STUN or TURN port of 0 means that server is not used.
        if (servers.stunPort) {
            const auto ip = Ipv4Of(servers.stunHost);
            if (!ip) return false;
            g_object_set(agent, "stun-server", ip->c_str(), "stun-server-port", guint(servers.stunPort),
                         nullptr);
        }
        for (const std::string& ip : servers.localAddresses) {
            NiceAddress address;
            nice_address_init(&address);
            if (!nice_address_set_from_string(&address, ip.c_str()) ||
                !nice_agent_add_local_address(agent, &address))
                return false;
        }
        stream = nice_agent_add_stream(agent, 1);
        if (stream == 0) return false;
        nice_agent_set_stream_name(agent, stream, "application");
        if (servers.turnPort) {
            const auto ip = Ipv4Of(servers.turnHost);
            if (!ip || !nice_agent_set_relay_info(agent, stream, kComponent, ip->c_str(), servers.turnPort,
                                                  servers.turnUsername.c_str(), servers.turnPassword.c_str(),
                                                  NICE_RELAY_TYPE_TURN_UDP))
                return false;
        }
        g_signal_connect(agent, "candidate-gathering-done", G_CALLBACK(GatheringDone), this);
        g_signal_connect(agent, "component-state-changed", G_CALLBACK(StateChanged), this);
        g_signal_connect(agent, "new-selected-pair-full", G_CALLBACK(PairChanged), this);
        nice_agent_attach_recv(agent, stream, kComponent, context, Received, this);
        shimSource = g_unix_fd_source_new(shim, G_IO_IN);
        // Forward has the fd-source signature, so it is cast through a plain function pointer to
        // the GSourceFunc type that g_source_set_callback takes.
        g_source_set_callback(
            shimSource, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(Forward)), this, nullptr);
        g_source_attach(shimSource, context);
        if (!nice_agent_gather_candidates(agent, stream)) return false;
        // The loop thread runs until Closed or Quit stops it from BeginClose during destruction.
        thread = std::thread([this] {
            // What the agent finishes asynchronously reports to this thread's own context.
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            g_main_context_pop_thread_default(context);
        });
        return true;
    }

    // Runs on the agent's thread. As with the agent's own failure, a path
    // found afterwards is still taken; whoever waits has moved on by then.
    static gboolean GiveUp(gpointer self) {
        Agent& a = *static_cast<Agent*>(self);
        // Only an agent that never became ready is marked failed. A path that comes up later still
        // sets ready and a path.
        if (!a.ready) {
            a.path = LinkPath::None;
            a.failed = true;
        }
        return G_SOURCE_REMOVE;
    }
    // Called on the caller's thread once a remote description is accepted. The lock and the null
    // check make repeated calls arm a single timer, which lasts noPathAfter milliseconds. The
    // source is kept so ~Agent can destroy it.
    void StartGivingUp() {
        std::lock_guard lock(mutex);
        if (giveUp) return;
        giveUp = g_timeout_source_new(guint(noPathAfter.count()));
        g_source_set_callback(giveUp, GiveUp, this, nullptr);
        g_source_attach(giveUp, context);
    }

    // Whichever comes first, the close completion here or the kCloseMs timeout in Quit, ends the
    // loop.
    static void Closed(GObject*, GAsyncResult*, gpointer self) {
        g_main_loop_quit(static_cast<Agent*>(self)->loop);
    }
    static gboolean Quit(gpointer self) {
        g_main_loop_quit(static_cast<Agent*>(self)->loop);
        return G_SOURCE_REMOVE;
    }
    // Runs on the agent's thread: lets go of the relay's allocation (the relay
    // would otherwise keep it until it times out), then ends the loop.
    static gboolean BeginClose(gpointer self) {
        Agent& a = *static_cast<Agent*>(self);
        nice_agent_close_async(a.agent, Closed, self);
        // A relay that does not answer holds up the end only this long.
        GSource* timeout = g_timeout_source_new(kCloseMs);
        g_source_set_callback(timeout, Quit, self, nullptr);
        g_source_attach(timeout, a.context);
        g_source_unref(timeout);
        return G_SOURCE_REMOVE;
    }

    // BeginClose must run on the agent's own context before the join. Only after the thread has
    // stopped are the receive callback and signal handlers detached and the agent released. This
    // ensures no callback reaches an Agent being torn down. The context is released after every
    // source attached to it.
    ~Agent() {
        if (thread.joinable()) {
            g_main_context_invoke(context, BeginClose, this);
            thread.join();
        }
        if (agent) {
            if (stream) nice_agent_attach_recv(agent, stream, kComponent, context, nullptr, nullptr);
            g_signal_handlers_disconnect_by_data(agent, this);
            g_object_unref(agent);
        }
        if (shimSource) {
            g_source_destroy(shimSource);
            g_source_unref(shimSource);
        }
        if (giveUp) {
            g_source_destroy(giveUp);
            g_source_unref(giveUp);
        }
        if (loop) g_main_loop_unref(loop);
        if (context) g_main_context_unref(context);
        if (shim >= 0) close(shim);
    }
};

IceLink::IceLink(bool controlling, const IceServers& servers, uint16_t localPort)
    : a_(std::make_unique<Agent>()) {
    // A failure anywhere in Start is reported through Failed.
    if (!a_->Start(controlling, servers, localPort)) a_->failed = true;
}

IceLink::~IceLink() = default;

// True exactly when Start got as far as launching the loop thread.
bool IceLink::Ok() const {
    return a_->thread.joinable();
}

// Empty until candidate gathering has finished.
std::optional<std::string> IceLink::LocalDescription() const {
    std::lock_guard lock(a_->mutex);
    return a_->description;
}

// Reverses the flattening done in GatheringDone: kLineMark becomes a newline. Any character
// outside printable ASCII rejects the whole description. A parse result of 0 or below counts as
// failure and does not arm the give-up timer.
bool IceLink::SetRemoteDescription(const std::string& description) {
    if (!Ok()) return false;
    std::string sdp;
    for (const char c : description) {
        if (c == kLineMark)
            sdp += '\n';
        else if (c >= ' ' && c <= '~')
            sdp += c;
        else
            return false;
    }
    if (nice_agent_parse_remote_sdp(a_->agent, sdp.c_str()) <= 0) return false;
    a_->StartGivingUp();
    return true;
}

uint16_t IceLink::ShimPort() const {
    return a_->shimPort;
}

// May be called after construction. Setting 0 halts delivery to ENet and drops ENet's outgoing
// datagrams, since none can match port 0.
void IceLink::SetLocalPort(uint16_t localPort) {
    a_->localPort = localPort;
}

// None until a pair carries traffic, and None again after a failure or giving up.
LinkPath IceLink::Path() const {
    return a_->path;
}

bool IceLink::Failed() const {
    return a_->failed;
}

} // namespace vv
