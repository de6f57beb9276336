#include "net/net_service.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "net/net_packets.h"

namespace vv {

namespace {

// Carried by every link's connect request: other ENet programs that knock on
// our port are turned away before they can say anything.
constexpr uint32_t kLinkMagic = 0x314C5656; // "VVL1"
// Carried by a deliberate disconnect; a link that dies carries 0.
constexpr uint32_t kLeaveCode = 0x5641454C; // "LEAV"
// The host's answer to a join is awaited until the link itself gives up
// (ENet's timeout, below): on a lossy, slow line the handshake and the welcome
// can need several resends each, and a fixed few seconds turned good joins away.
constexpr int kHostAnswerMs = 14000;
constexpr int kConnectWaitMs = 3000;
// A knock nobody has answered is tried again on a link of its own, beside the
// first: ENet doubles the wait between resends of a handshake, so a few
// losses in a row would otherwise put the next try past our patience.
// Whichever link the host answers first is the one we keep.
constexpr int kRedialMs = 2000;
constexpr std::size_t kMaxDials = 4;
// How often a waiting join hands the caller's thread back.
constexpr int kWaitSliceMs = 10;
constexpr int kStrangerGraceMs = 5000;
constexpr int kLeaveWaitMs = 200;
// Every member beats to every other a few times a second, unreliably, on a
// channel of its own. A link that stays silent this long is dead: at 10 %
// loss, sixteen beats in a row going astray does not happen, while ENet's own
// resend timer, which doubles on each try, could give up on a short run of
// bad luck. ENet's timeout stays as a backstop behind ours.
constexpr int kBeatMs = 250;
constexpr int kSilenceMs = 4000;
// A player the host introduced, whose link to us is not up by then, is gone.
constexpr int kLinkWaitMs = 6000;
// Links that all fell silent within this of each other died together: several
// machines do not fail in the same second, so it is our own line.
constexpr int kTogetherMs = 1000;
// While a handshake or guaranteed data is in flight the thread looks again
// this soon, so ENet's resends are not held back to the next beat.
constexpr int kBusyServiceMs = 5;
// A state sent last, with nothing after it, goes again guaranteed once it has
// stood this long: a game sends its fish's place every frame while it swims,
// so three frames without one is a fish that stopped, whose last place must
// not be lost.
constexpr int kSettleMs = 50;
constexpr uint32_t kTimeoutMinimumMs = 6000;
constexpr uint32_t kTimeoutMaximumMs = 12000;
constexpr uint8_t kDataChannel = 0;
constexpr uint8_t kBeatChannel = 1;
constexpr std::size_t kChannels = 2;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetTimeouts(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
}

void SendOn(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, kDataChannel, packet) < 0) enet_packet_destroy(packet);
}

// A state goes unguaranteed but sequenced, on the same channel as the
// messages: ENet then drops one that arrives after a newer one or after a
// message sent later, and holds one back until the messages sent before it
// are in, so a state never crosses a message either way.
void SendStateOn(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    // ENet thins out unguaranteed packets while the round trip grows, as a
    // guard against congestion. A few bytes a frame congest nothing, and on a
    // jittery line it would throw away most of them.
    peer->packetThrottleDeceleration = 0;
    peer->packetThrottle = peer->packetThrottleLimit;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), 0);
    if (packet && enet_peer_send(peer, kDataChannel, packet) < 0) enet_packet_destroy(packet);
}

ENetHost* CreateHost(uint16_t preferredPort) {
    ENetAddress address{ENET_HOST_ANY, preferredPort};
    const std::size_t peers = kMaxSessionPlayers + 16; // room for knocks that are turned away
    ENetHost* host = enet_host_create(&address, peers, kChannels, 0, 0);
    if (!host) {
        // A second copy on the same machine: any free port will do, the
        // others learn it from the join and the discovery reply.
        address.port = 0;
        host = enet_host_create(&address, peers, kChannels, 0, 0);
    }
    if (host) {
        host->checksum = enet_crc32;
        host->maximumPacketSize = kMaxDataBytes + 4096;
        host->maximumWaitingData = 4 * 1024 * 1024;
    }
    return host;
}

bool IsLoopback(uint32_t ipv4) {
    return (reinterpret_cast<const uint8_t*>(&ipv4))[0] == 127;
}

} // namespace

struct SessionService::State {
    struct Member {
        uint32_t id = 0;
        uint32_t seq = 0; // join order; the smallest present is the host
        std::string name;
        uint32_t ipv4 = 0;
        uint16_t listenPort = 0;
        // Reached through the routes' link of this tag, not at its address.
        std::optional<uint32_t> tag;
        ENetPeer* peer = nullptr;
        // A player the host told us of is ours to link to, and is knocked at
        // again beside the first link as a join's knock is; the first link it
        // answers becomes `peer` and the others are hung up.
        std::vector<ENetPeer*> spareDials;
        int64_t lastDial = 0;
        // Greeted both ways: data may flow. Until then what we send waits in
        // the outbox, so a player is in the list from the moment the host lets
        // it in, and nothing said to it is lost.
        bool linked = false;
        int64_t lastHeard = 0;
        std::vector<std::vector<uint8_t>> outbox;
        bool outboxEndsInState = false;
        // Our state sent unguaranteed with nothing sent after it yet, and when.
        std::vector<uint8_t> unsettled;
        int64_t unsettledSince = 0;
    };
    // A link that asked in and has not yet said who it is, or has greeted us
    // before the host's introduction of it arrived.
    struct Stranger {
        ENetPeer* peer = nullptr;
        int64_t since = 0;
        std::optional<HelloMsg> hello;
    };
    enum class Phase { Joining, Open, Refused };

    // Fixed before the thread starts.
    ServiceSettings settings;
    ENetHost* host = nullptr;
    NetGuid instance;
    uint16_t listenPort = 0;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> ended{false};

    // Everything below is guarded by `mu`. The service thread holds it while
    // it works and lets go while it waits for the network.
    std::mutex mu;
    std::condition_variable changed; // the join's phase and links, for the joiner waiting
    Phase phase = Phase::Open;
    // While joining: every link knocking at the host, and the one it answered.
    std::vector<ENetPeer*> dials;
    // Knocks no longer wanted that are still being answered: they are hung
    // up properly once up, so the host does not keep answering a port that
    // our next session may use.
    std::vector<ENetPeer*> hangUps;
    ENetAddress hostAddress{};
    int64_t lastDial = 0;
    ENetPeer* joinPeer = nullptr;
    // What the host said to our join, when it said anything.
    bool hostAnswered = false;
    std::optional<RefuseReason> refusedFor;
    std::vector<RosterEntry> welcomed; // the roster the welcome gave a joiner
    uint32_t localSeq = 0;
    uint32_t nextSeq = 1;
    int limit = int(kMaxSessionPlayers);
    bool isHost = false;
    bool inPlay = false;
    std::vector<Member> members; // every other player, in join order
    std::vector<Stranger> strangers;
    std::deque<ServiceEvent> events;
    bool stop = false;
    bool lineCut = false;
    bool lost = false;
    // The thread sleeps to the next beat: a send must wake it, or a resend
    // of what is lost would wait for that beat.
    bool sleepingLong = false;
    int64_t nextBeat = 0;
    UdpSocket responder; // opened by whoever becomes host

    ~State() {
        if (host) enet_host_destroy(host);
        if (wakeFd >= 0) close(wakeFd);
    }

    Member* ByPeer(ENetPeer* peer) {
        for (Member& m : members)
            if (m.peer == peer ||
                std::find(m.spareDials.begin(), m.spareDials.end(), peer) != m.spareDials.end())
                return &m;
        return nullptr;
    }
    Member* ById(uint32_t id) {
        for (Member& m : members)
            if (m.id == id) return &m;
        return nullptr;
    }
    Stranger* StrangerByPeer(ENetPeer* peer) {
        for (Stranger& s : strangers)
            if (s.peer == peer) return &s;
        return nullptr;
    }
    void ForgetStranger(ENetPeer* peer) {
        std::erase_if(strangers, [&](const Stranger& s) { return s.peer == peer; });
    }
    bool IsDial(ENetPeer* peer) const {
        return phase == Phase::Joining && std::find(dials.begin(), dials.end(), peer) != dials.end();
    }
    bool Dial() {
        ENetPeer* peer = enet_host_connect(host, &hostAddress, kChannels, kLinkMagic);
        if (!peer) return false;
        SetTimeouts(peer);
        dials.push_back(peer);
        lastDial = NowMs();
        return true;
    }
    // Hangs up every knock but `keep`; the host forgets them as strangers.
    void HangUpDials(ENetPeer* keep) {
        for (ENetPeer* peer : dials)
            if (peer != keep) HangUp(peer);
        dials.clear();
    }
    void HangUp(ENetPeer* peer) {
        if (peer->state == ENET_PEER_STATE_CONNECTED)
            enet_peer_disconnect(peer, 0);
        else
            hangUps.push_back(peer);
    }
    // How the roster names a member: by its link's tag when it came through
    // the routes, else by its address.
    uint32_t RosterAddress(const Member& m) const { return m.tag ? *m.tag : m.ipv4; }
    std::optional<uint32_t> TagOfPeer(const ENetPeer* peer) const {
        if (!settings.routes || !IsLoopback(peer->address.host)) return std::nullopt;
        return settings.routes->TagOf(peer->address.port);
    }

    void Push(ServiceEvent event) {
        if (lost) return;
        if (event.kind == ServiceEvent::Kind::Message && event.bytes.size() < settings.latestOnlyBelow) {
            // Replaces the sender's state still waiting, unless something
            // the sender said since stands in between: its order holds.
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                if (it->id != event.id) continue;
                if (it->kind == ServiceEvent::Kind::Message && it->bytes.size() < settings.latestOnlyBelow) {
                    it->bytes = std::move(event.bytes);
                    return;
                }
                break;
            }
        }
        const bool wake = events.empty();
        events.push_back(std::move(event));
        if (wake && settings.onWaiting) settings.onWaiting();
    }
    void Flush() { enet_host_flush(host); }

    void SendTo(Member& m, const std::vector<uint8_t>& wire) {
        m.outboxEndsInState = false;
        if (m.linked && m.peer)
            SendOn(m.peer, wire);
        else
            m.outbox.push_back(wire);
    }

    void SendStateTo(Member& m, const std::vector<uint8_t>& wire) {
        if (!m.linked || !m.peer) {
            // Waits with the messages, guaranteed; only the newest waits.
            if (m.outboxEndsInState)
                m.outbox.back() = wire;
            else
                m.outbox.push_back(wire);
            m.outboxEndsInState = true;
            return;
        }
        SendStateOn(m.peer, wire);
        m.unsettled = wire;
        m.unsettledSince = NowMs();
    }

    // The states that have stood long enough go again, guaranteed.
    void Settle(int64_t now) {
        for (Member& m : members) {
            if (m.unsettled.empty() || now - m.unsettledSince < kSettleMs) continue;
            if (m.linked && m.peer) SendOn(m.peer, m.unsettled);
            m.unsettled.clear();
        }
    }

    // The player answered on `peer`: that link stays, the other knocks go.
    void Link(Member& m, ENetPeer* peer) {
        if (peer != m.peer) {
            std::erase(m.spareDials, peer);
            if (m.peer) m.spareDials.push_back(m.peer);
            m.peer = peer;
        }
        for (ENetPeer* spare : m.spareDials)
            HangUp(spare);
        m.spareDials.clear();
        m.linked = true;
        m.lastHeard = NowMs();
        for (const auto& wire : m.outbox)
            SendOn(m.peer, wire);
        m.outbox.clear();
        m.outboxEndsInState = false;
        Flush();
        changed.notify_all();
    }

    void UpdateHost() {
        const bool earliest =
            std::all_of(members.begin(), members.end(), [&](const Member& m) { return m.seq > localSeq; });
        if (earliest == isHost) return;
        isHost = earliest;
        // Shared, so that several sessions hosted on one machine all hear a
        // broadcast. A host that cannot take the port still plays; it is only
        // not found by listing.
        if (isHost)
            responder.Open(settings.discoveryPort, true);
        else
            responder.Close();
        Push({ServiceEvent::Kind::Host, 0, {}, isHost, {}});
    }

    void Remove(uint32_t id, bool reset) {
        Member* m = ById(id);
        if (!m) return;
        if (reset) {
            // Tell it so, in case it can still hear; a cut line sends nothing.
            for (ENetPeer* spare : m->spareDials)
                enet_peer_reset(spare);
            if (m->peer && lineCut)
                enet_peer_reset(m->peer);
            else if (m->peer)
                enet_peer_disconnect_now(m->peer, 0);
        }
        std::erase_if(members, [&](const Member& x) { return x.id == id; });
        Push({ServiceEvent::Kind::Delete, id, {}, false, {}});
        changed.notify_all();
    }

    // ---------------------------------------------------------------- the thread

    void Run() {
        std::unique_lock lock(mu);
        nextBeat = NowMs();
        while (!stop) {
            pollfd fds[3] = {{wakeFd, POLLIN, 0}, {int(host->socket), POLLIN, 0}, {-1, POLLIN, 0}};
            if (responder.IsOpen()) fds[2].fd = responder.Fd();
            const int waitMs = WaitMs();
            sleepingLong = waitMs > kBusyServiceMs;
            lock.unlock();
            ::poll(fds, 3, waitMs);
            lock.lock();
            sleepingLong = false;
            if (fds[0].revents) {
                uint64_t count;
                [[maybe_unused]] const ssize_t n = read(wakeFd, &count, sizeof count);
            }
            if (stop) break;
            Work();
        }
        Goodbye();
        lock.unlock();
        ended = true;
    }

    // How long the thread may sleep: to the next beat, or only a moment while
    // something is in flight.
    int WaitMs() {
        const int64_t now = NowMs();
        int wait = int(std::clamp<int64_t>(nextBeat - now, 0, kBeatMs));
        if (lineCut) return wait;
        for (const Member& m : members)
            if (!m.unsettled.empty())
                wait = std::min(wait,
                                int(std::clamp<int64_t>(m.unsettledSince + kSettleMs - now, 0, kSettleMs)));
        for (std::size_t i = 0; i < host->peerCount; ++i) {
            const ENetPeer& p = host->peers[i];
            if (p.state == ENET_PEER_STATE_DISCONNECTED) continue;
            if (p.state != ENET_PEER_STATE_CONNECTED || !enet_list_empty(&p.sentReliableCommands) ||
                !enet_list_empty(&p.outgoingCommands))
                return std::min(wait, kBusyServiceMs);
        }
        return wait;
    }

    void Work() {
        if (lineCut) {
            // Whatever arrives is lost on the way: read and drop it.
            uint8_t buffer[2048];
            ENetBuffer b{buffer, sizeof buffer};
            ENetAddress from;
            while (enet_socket_receive(host->socket, &from, &b, 1) > 0) {
            }
        } else {
            ENetEvent ev;
            while (enet_host_service(host, &ev, 0) > 0) {
                std::vector<uint8_t> bytes;
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                    enet_packet_destroy(ev.packet);
                }
                Handle(ev, bytes);
            }
        }
        const int64_t now = NowMs();
        if (phase == Phase::Joining && !lineCut && !dials.empty() && dials.size() < kMaxDials &&
            now - lastDial >= kRedialMs)
            Dial();
        if (!lineCut) RedialMembers(now);
        if (now >= nextBeat) {
            nextBeat = now + kBeatMs;
            if (!lineCut) Beat();
            Sweep(now);
            for (const Stranger& s : strangers)
                if (now - s.since > kStrangerGraceMs) enet_peer_reset(s.peer);
            std::erase_if(strangers, [&](const Stranger& s) { return now - s.since > kStrangerGraceMs; });
        }
        if (!lineCut && !lost) Settle(now);
        ServeDiscovery();
        if (!lineCut) Flush();
    }

    void Beat() {
        if (lost) return;
        const auto beat = EncodeBeat();
        for (Member& m : members) {
            if (!m.linked) continue;
            ENetPacket* packet = enet_packet_create(beat.data(), beat.size(), ENET_PACKET_FLAG_UNSEQUENCED);
            if (packet && enet_peer_send(m.peer, kBeatChannel, packet) < 0) enet_packet_destroy(packet);
        }
    }

    // A link to a player we were told of that has not been answered is tried
    // again beside the first, for as long as the player is waited for.
    void RedialMembers(int64_t now) {
        for (Member& m : members) {
            if (m.linked || m.lastDial == 0 || now - m.lastDial < kRedialMs ||
                1 + m.spareDials.size() >= kMaxDials)
                continue;
            // A link may have begun anew, at a port of its own.
            if (m.tag && settings.routes)
                if (const auto port = settings.routes->PortOf(*m.tag)) m.listenPort = *port;
            const ENetAddress a{m.ipv4, m.listenPort};
            ENetPeer* peer = enet_host_connect(host, &a, kChannels, kLinkMagic);
            m.lastDial = now;
            if (!peer) continue;
            SetTimeouts(peer);
            if (m.peer)
                m.spareDials.push_back(peer);
            else
                m.peer = peer;
        }
    }

    // One of the knocks at a player died before it was answered. While
    // another is still knocking, or another may be made, the player stays:
    // only the wait for it decides. True when the player stays.
    bool DropDial(Member& m, ENetPeer* peer) {
        if (m.lastDial == 0) return false; // not a link of ours
        if (peer == m.peer) {
            m.peer = nullptr;
            if (!m.spareDials.empty()) {
                m.peer = m.spareDials.back();
                m.spareDials.pop_back();
            }
        } else {
            std::erase(m.spareDials, peer);
        }
        if (!m.peer) m.lastDial = 1; // knock again at the next turn
        return true;
    }

    // Drops the players that fell silent. When every link went quiet at once
    // and our own network interface has lost its carrier, or a client's
    // several links went quiet together, it is our own line that is down, not
    // all the others: the session is lost. Otherwise a host stays, and so does
    // a player whose last partner went: alone, as host, seeing each departure.
    void Sweep(int64_t now) {
        if (lost) return;
        std::vector<uint32_t> dead;
        for (const Member& m : members)
            if (now - m.lastHeard > (m.linked ? kSilenceMs : kLinkWaitMs)) dead.push_back(m.id);
        if (dead.empty()) return;
        int linked = 0;
        bool allQuiet = true;
        for (const Member& m : members) {
            if (!m.linked) continue;
            ++linked;
            if (now - m.lastHeard <= kSilenceMs - kTogetherMs) allQuiet = false;
        }
        const bool lineDown = allQuiet && std::any_of(members.begin(), members.end(), [](const Member& m) {
                                  return m.linked && LineDownTo(m.ipv4);
                              });
        if (allQuiet && linked > 0 && ((linked >= 2 && !isHost) || lineDown)) {
            Push({ServiceEvent::Kind::Lost, 0, {}, false, {}});
            lost = true;
            return;
        }
        for (uint32_t id : dead)
            Remove(id, true);
        UpdateHost();
    }

    void Handle(const ENetEvent& ev, const std::vector<uint8_t>& bytes) {
        ENetPeer* peer = ev.peer;
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (IsDial(peer)) {
                const JoinMsg join{settings.app, instance, settings.localId, listenPort, settings.localName};
                SendOn(peer, EncodeJoin(join));
                return;
            }
            if (std::erase(hangUps, peer)) {
                enet_peer_disconnect(peer, 0);
                return;
            }
            if (Member* m = ByPeer(peer); m && !m->linked) {
                // A link our join asked for: greet it.
                SendOn(peer,
                       EncodeHello({instance, settings.localId, localSeq, listenPort, settings.localName}));
                return;
            }
            // Links are made by joiners only, so a link that appears is one asking in.
            if (ev.data != kLinkMagic || ByPeer(peer) || StrangerByPeer(peer)) {
                enet_peer_reset(peer);
                return;
            }
            SetTimeouts(peer);
            strangers.push_back({peer, NowMs(), std::nullopt});
            return;
        case ENET_EVENT_TYPE_RECEIVE:
            Receive(peer, bytes);
            return;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (IsDial(peer)) {
                // A knock can die of a stray answer meant for an earlier
                // session on our port, as well as of silence: knock again
                // while the join still waits; its own bound decides.
                std::erase(dials, peer);
                if (dials.empty() && !Dial()) {
                    phase = Phase::Refused;
                    changed.notify_all();
                }
                return;
            }
            if (std::erase(hangUps, peer)) return;
            ForgetStranger(peer);
            if (Member* m = ByPeer(peer)) {
                if (!m->linked && DropDial(*m, peer)) return;
                Remove(m->id, false);
                UpdateHost();
            }
            return;
        default:
            return;
        }
    }

    void Receive(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        if (IsDial(peer)) {
            if (ParseBeat(bytes)) return;
            if (auto welcome = ParseWelcome(bytes)) {
                hostAnswered = true;
                joinPeer = peer;
                HangUpDials(peer);
                Welcomed(*welcome);
                changed.notify_all();
                return;
            }
            const auto reason = ParseRefuse(bytes);
            if (reason == RefuseReason::DuplicateId && dials.size() > 1) {
                // The host took us in on another of our knocks; its welcome
                // is on the way there.
                std::erase(dials, peer);
                HangUp(peer);
                return;
            }
            hostAnswered = true;
            refusedFor = reason;
            phase = Phase::Refused;
            HangUpDials(nullptr);
            changed.notify_all();
            return;
        }
        if (Member* m = ByPeer(peer)) {
            m->lastHeard = NowMs();
            if (!m->linked) {
                // The answer to our greeting.
                if (ParseHelloAck(bytes)) Link(*m, peer);
                return;
            }
            switch (PeekSessionMsg(bytes).value_or(SessionMsg::Beat)) {
            case SessionMsg::Data:
                if (const auto payload = ParseData(bytes))
                    Push({ServiceEvent::Kind::Message, m->id, {}, false, {payload->begin(), payload->end()}});
                return;
            case SessionMsg::Introduce:
                if (const auto newcomer = ParseIntroduce(bytes)) Introduced(*m, *newcomer);
                return;
            default:
                return;
            }
        }
        if (!StrangerByPeer(peer)) return;
        const auto type = PeekSessionMsg(bytes);
        if (type == SessionMsg::Join)
            AskedIn(peer, bytes);
        else if (type == SessionMsg::Hello)
            Greeted(peer, bytes);
    }

    // A joiner asks the host to come in.
    void AskedIn(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        const auto join = ParseJoin(bytes);
        ForgetStranger(peer);
        if (!join) {
            enet_peer_reset(peer);
            return;
        }
        std::optional<RefuseReason> refusal;
        if (join->app != settings.app || join->instance != instance)
            refusal = RefuseReason::WrongSession;
        else if (!isHost || lost)
            refusal = RefuseReason::NotHost;
        else if (1 + int(members.size()) >= limit)
            refusal = RefuseReason::Full;
        else if (join->id == settings.localId || ById(join->id))
            refusal = RefuseReason::DuplicateId;
        if (refusal) {
            SendOn(peer, EncodeRefuse(*refusal));
            enet_peer_disconnect_later(peer, 0);
            return;
        }
        WelcomeMsg welcome;
        welcome.seq = nextSeq++;
        welcome.maxPlayers = static_cast<uint8_t>(limit);
        welcome.sessionName = settings.sessionName;
        welcome.members.push_back({settings.localId, localSeq, 0, 0, settings.localName});
        for (const Member& m : members)
            welcome.members.push_back({m.id, m.seq, RosterAddress(m), m.listenPort, m.name});
        SendOn(peer, EncodeWelcome(welcome));
        Member newcomer;
        newcomer.tag = TagOfPeer(peer);
        // The others hear of the newcomer from us, in the order we let players
        // in, so everyone's list grows in the same order; they take its
        // greeting only once we have vouched for it.
        const auto introduce = EncodeIntroduce(
            {join->id, welcome.seq, newcomer.tag.value_or(peer->address.host), join->listenPort, join->name});
        for (Member& m : members)
            SendTo(m, introduce);
        newcomer.id = join->id;
        newcomer.seq = welcome.seq;
        newcomer.name = join->name;
        newcomer.ipv4 = peer->address.host;
        newcomer.listenPort = join->listenPort;
        newcomer.peer = peer;
        newcomer.linked = true;
        newcomer.lastHeard = NowMs();
        members.push_back(std::move(newcomer));
        Push({ServiceEvent::Kind::Add, join->id, join->name, false, {}});
    }

    // A player whom the host has let in, and who will greet us.
    void Introduced(const Member& from, MemberEntry entry) {
        if (entry.id == settings.localId || ById(entry.id)) return;
        // A player on the introducer's own machine is known to it by a loopback
        // address, which means the introducer's address to us.
        if (IsLoopback(entry.ipv4) && from.peer && !IsLoopback(from.peer->address.host))
            entry.ipv4 = from.peer->address.host;
        nextSeq = std::max(nextSeq, entry.seq + 1);
        Member m;
        m.id = entry.id;
        m.seq = entry.seq;
        m.name = entry.name;
        m.ipv4 = entry.ipv4;
        m.listenPort = entry.port;
        if (settings.routes && settings.routes->PortOf(entry.ipv4)) m.tag = entry.ipv4;
        m.lastHeard = NowMs();
        members.push_back(std::move(m));
        Push({ServiceEvent::Kind::Add, entry.id, entry.name, false, {}});
        // Its greeting may have come first, by its own road.
        for (Stranger& s : strangers) {
            if (s.hello && s.hello->id == entry.id) {
                ENetPeer* peer = s.peer;
                const HelloMsg hello = *s.hello;
                Accept(peer, hello);
                return;
            }
        }
    }

    // A newcomer greets a member.
    void Greeted(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        const auto hello = ParseHello(bytes);
        Stranger* s = StrangerByPeer(peer);
        if (!hello || hello->instance != instance || hello->seq <= localSeq || s->hello) {
            ForgetStranger(peer);
            enet_peer_reset(peer);
            return;
        }
        if (ById(hello->id)) {
            Accept(peer, *hello);
            return;
        }
        // Not introduced yet: hold the greeting until the host's word comes,
        // or the grace runs out.
        s->hello = *hello;
    }

    void Accept(ENetPeer* peer, const HelloMsg& hello) {
        ForgetStranger(peer);
        Member* m = ById(hello.id);
        if (!m || m->peer || m->seq != hello.seq) {
            enet_peer_reset(peer);
            return;
        }
        m->peer = peer;
        m->ipv4 = peer->address.host;
        m->listenPort = hello.listenPort;
        if (!m->tag) m->tag = TagOfPeer(peer);
        SendOn(peer, EncodeHelloAck());
        Link(*m, peer);
    }

    void Welcomed(const WelcomeMsg& welcome) {
        localSeq = welcome.seq;
        nextSeq = welcome.seq + 1;
        limit = welcome.maxPlayers ? welcome.maxPlayers : int(kMaxSessionPlayers);
        const uint32_t hostIpv4 = joinPeer->address.host;
        for (const MemberEntry& e : welcome.members) {
            if (e.id == settings.localId || ById(e.id)) continue;
            Member m;
            m.id = e.id;
            m.seq = e.seq;
            m.name = e.name;
            m.lastHeard = NowMs();
            if (e.ipv4 == 0) { // the host itself: the link we already have
                if (std::any_of(members.begin(), members.end(), [&](auto& x) { return x.peer == joinPeer; }))
                    continue;
                m.peer = joinPeer;
                m.ipv4 = hostIpv4;
                m.listenPort = joinPeer->address.port;
                if (TagOfPeer(joinPeer)) m.tag = 0;
                m.linked = true;
            } else if (const auto port = settings.routes ? settings.routes->PortOf(e.ipv4) : std::nullopt) {
                // Behind a link of our own to it.
                m.tag = e.ipv4;
                m.ipv4 = htonl(INADDR_LOOPBACK);
                m.listenPort = *port;
                ENetAddress a{m.ipv4, m.listenPort};
                m.peer = enet_host_connect(host, &a, kChannels, kLinkMagic);
                if (!m.peer) continue;
                SetTimeouts(m.peer);
                m.lastDial = NowMs();
            } else {
                // A player on the host's own machine is known to the host by a
                // loopback address, which means the host's address to us.
                m.ipv4 = IsLoopback(e.ipv4) && !IsLoopback(hostIpv4) ? hostIpv4 : e.ipv4;
                m.listenPort = e.port;
                ENetAddress a{m.ipv4, m.listenPort};
                m.peer = enet_host_connect(host, &a, kChannels, kLinkMagic);
                if (!m.peer) continue;
                SetTimeouts(m.peer);
                m.lastDial = NowMs();
            }
            nextSeq = std::max(nextSeq, e.seq + 1);
            members.push_back(std::move(m));
        }
        if (!std::any_of(members.begin(), members.end(), [&](auto& x) { return x.peer == joinPeer; })) {
            phase = Phase::Refused; // a welcome without its sender is no welcome
            return;
        }
        std::sort(members.begin(), members.end(), [](auto& a, auto& b) { return a.seq < b.seq; });
        for (const Member& m : members)
            welcomed.push_back({m.id, m.name});
        phase = Phase::Open;
        isHost = false;
    }

    void ServeDiscovery() {
        if (!responder.IsOpen()) return;
        if (!isHost || lost || lineCut) {
            // Not ours to answer; read the questions so they do not keep waking us.
            uint32_t ip;
            uint16_t port;
            while (responder.Receive(ip, port)) {
            }
            return;
        }
        AnswerQueries(responder, settings.app, [&]() -> std::optional<DiscoveryReply> {
            // Full sessions answer too, so the lister can say why there is no
            // room; a lister of an older build leaves them out by the counts.
            const int players = 1 + int(members.size());
            DiscoveryReply r;
            r.instance = instance;
            r.sessionPort = listenPort;
            r.players = static_cast<uint8_t>(players);
            r.maxPlayers = static_cast<uint8_t>(limit);
            r.inPlay = inPlay;
            r.name = settings.sessionName;
            return r;
        });
    }

    // Says goodbye to every link, waits a moment for the goodbyes to be taken,
    // and lets go of the sockets.
    void Goodbye() {
        responder.Close();
        if (!host) return;
        int waiting = 0;
        if (!lineCut) {
            for (std::size_t i = 0; i < host->peerCount; ++i) {
                ENetPeer* p = &host->peers[i];
                if (p->state == ENET_PEER_STATE_CONNECTED) {
                    enet_peer_disconnect(p, kLeaveCode);
                    ++waiting;
                } else if (p->state != ENET_PEER_STATE_DISCONNECTED) {
                    enet_peer_reset(p);
                }
            }
            enet_host_flush(host);
        }
        const int64_t until = NowMs() + kLeaveWaitMs;
        ENetEvent ev;
        while (waiting > 0 && NowMs() < until && enet_host_service(host, &ev, 10) >= 0) {
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) --waiting;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        enet_host_destroy(host);
        host = nullptr;
    }

    void Wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wakeFd, &one, sizeof one);
    }
};

std::unique_ptr<SessionService::State> SessionService::NewState(const ServiceSettings& settings,
                                                                const NetGuid& instance) {
    auto s = std::make_unique<SessionService::State>();
    s->settings = settings;
    s->instance = instance;
    s->limit = std::clamp(settings.limit, 1, int(kMaxSessionPlayers));
    s->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    s->host = CreateHost(settings.port);
    if (s->wakeFd < 0 || !s->host) return nullptr;
    ENetAddress a{};
    if (enet_socket_get_address(s->host->socket, &a) == 0) s->listenPort = a.port;
    if (settings.routes) settings.routes->Listening(s->listenPort);
    return s;
}

SessionService::SessionService(std::unique_ptr<State> state) : s_(std::move(state)) {
    State* s = s_.get();
    s->thread = std::thread([s] { s->Run(); });
}

SessionService::~SessionService() {
    Stop();
    if (s_->thread.joinable()) s_->thread.join();
}

std::unique_ptr<SessionService> SessionService::Host(const ServiceSettings& settings,
                                                     const NetGuid& instance) {
    auto s = NewState(settings, instance);
    if (!s) return nullptr;
    s->phase = State::Phase::Open;
    s->localSeq = 0;
    s->nextSeq = 1;
    s->isHost = true;
    s->responder.Open(settings.discoveryPort, true);
    return std::unique_ptr<SessionService>(new SessionService(std::move(s)));
}

std::unique_ptr<SessionService> SessionService::Join(const ServiceSettings& settings, const NetGuid& instance,
                                                     uint32_t hostIpv4, uint16_t hostPort,
                                                     std::vector<RosterEntry>& others, JoinFailure& failure,
                                                     const std::function<void()>& waiting) {
    failure = JoinFailure::NoSocket;
    auto s = NewState(settings, instance);
    if (!s) return nullptr;
    s->phase = State::Phase::Joining;
    s->hostAddress = ENetAddress{hostIpv4, hostPort};
    if (!s->Dial()) return nullptr;
    std::unique_ptr<SessionService> service(new SessionService(std::move(s)));
    State& st = *service->s_;
    std::unique_lock lock(st.mu);
    // Waits in slices, handing the caller's thread back between them, so the
    // game keeps its window answered and its notice up.
    const auto waitFor = [&](int ms, const auto& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= until) return;
            st.changed.wait_until(lock, std::min(until, now + std::chrono::milliseconds(kWaitSliceMs)), done);
            if (done() || !waiting) continue;
            lock.unlock();
            waiting();
            lock.lock();
        }
    };
    // First the host: it says whether we may come in and who else is there.
    waitFor(kHostAnswerMs, [&] { return st.phase != State::Phase::Joining; });
    if (st.phase != State::Phase::Open) {
        if (!st.hostAnswered)
            failure = JoinFailure::NoAnswer;
        else
            failure = st.refusedFor == RefuseReason::Full ? JoinFailure::Full : JoinFailure::Refused;
        return nullptr;
    }
    // Then everyone else. Whoever is slow to answer does not hold the join
    // past the same bound: it is in the list already, and what we say to it
    // waits until its link is up.
    waitFor(kConnectWaitMs, [&] {
        return std::all_of(st.members.begin(), st.members.end(), [](auto& m) { return m.linked; });
    });
    others = st.welcomed;
    failure = JoinFailure::None;
    return service;
}

void SessionService::Send(uint32_t target, std::span<const uint8_t> payload) {
    const auto wire = EncodeData(payload);
    const bool state = payload.size() < s_->settings.latestOnlyBelow && !s_->settings.guaranteedState;
    std::lock_guard lock(s_->mu);
    if (s_->lineCut || s_->lost || s_->stop) return;
    for (State::Member& m : s_->members) {
        if (target != 0 && target != m.id) continue;
        if (state) {
            s_->SendStateTo(m, wire);
            continue;
        }
        // The state sent before this message is not made sure of any more:
        // repeated now, it would come after the message.
        m.unsettled.clear();
        s_->SendTo(m, wire);
    }
    s_->Flush();
    if (s_->sleepingLong) {
        s_->sleepingLong = false;
        s_->Wake();
    }
}

void SessionService::TakeEvents(std::deque<ServiceEvent>& out) {
    std::lock_guard lock(s_->mu);
    while (!s_->events.empty()) {
        out.push_back(std::move(s_->events.front()));
        s_->events.pop_front();
    }
}

std::size_t SessionService::Waiting() const {
    std::lock_guard lock(s_->mu);
    return s_->events.size();
}

void SessionService::Stop() {
    {
        std::lock_guard lock(s_->mu);
        if (s_->stop) return;
        s_->stop = true;
        s_->events.clear();
    }
    s_->Wake();
}

bool SessionService::Ended() const {
    return s_->ended;
}

uint16_t SessionService::ListenPort() const {
    return s_->listenPort;
}

void SessionService::SetInPlay(bool inPlay) {
    std::lock_guard lock(s_->mu);
    s_->inPlay = inPlay;
}

std::optional<LinkState> SessionService::Link(uint32_t id) const {
    std::lock_guard lock(s_->mu);
    const State::Member* m = s_->ById(id);
    if (!m) return std::nullopt;
    LinkState l;
    l.linked = m->linked && m->peer;
    if (l.linked) l.roundTripMs = m->peer->roundTripTime;
    l.tag = m->tag;
    return l;
}

void SessionService::DropLine() {
    {
        std::lock_guard lock(s_->mu);
        s_->lineCut = true;
    }
    s_->Wake();
}

} // namespace vv
