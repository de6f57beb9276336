#include "net/dxplay.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>

#include "net/net_packets.h"

namespace vv {

namespace {

// Carried by every link's connect request: other ENet programs that knock on
// our port are turned away before they can say anything.
constexpr uint32_t kLinkMagic = 0x314C5656; // "VVL1"
// Carried by a deliberate disconnect; a link that dies carries 0.
constexpr uint32_t kLeaveCode = 0x5641454C; // "LEAV"
constexpr int kConnectWaitMs = 3000;
constexpr int kStrangerGraceMs = 5000;
constexpr int kLeaveWaitMs = 200;
constexpr int kListingMs = 400;
constexpr int kListingRepeatMs = 120;
// Every member beats to every other a few times a second, unreliably, on a
// channel of its own. A link that stays silent this long is dead: at 10 %
// loss, sixteen beats in a row going astray does not happen, while ENet's own
// resend timer, which doubles on each try, could give up on a short run of
// bad luck. ENet's timeout stays as a backstop behind ours.
constexpr int kBeatMs = 250;
constexpr int kSilenceMs = 4000;
constexpr uint32_t kTimeoutMinimumMs = 6000;
constexpr uint32_t kTimeoutMaximumMs = 12000;
constexpr uint8_t kDataChannel = 0;
constexpr uint8_t kBeatChannel = 1;
constexpr std::size_t kChannels = 2;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Cut(const std::string& s, std::size_t limit) {
    return s.substr(0, std::min(s.size(), limit));
}

void SetTimeouts(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
}

void Send(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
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

const NetGuid kTcpIpProviderGuid = *ParseGuid("{8D3F61A0-27C4-4E9B-B5A1-6C0E94D2F713}");

} // namespace

int TDXPlayPlayers::IndexOf(uint32_t id) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Id == id) return static_cast<int>(i);
    return -1;
}

struct TCustomDXPlay::RawEvent {
    ENetEventType type = ENET_EVENT_TYPE_NONE;
    ENetPeer* peer = nullptr;
    uint32_t data = 0;
    std::vector<uint8_t> bytes;
};

struct TCustomDXPlay::Net {
    struct Member {
        uint32_t id = 0;
        uint32_t seq = 0;
        uint16_t listenPort = 0;
        ENetPeer* peer = nullptr;
        // Joined and greeted. A member we greeted while joining that has not
        // answered yet stays unlinked: it is counted in once it does.
        bool linked = false;
        int64_t lastHeard = 0;
        std::string name;
    };

    bool connected = false;
    NetGuid app;
    UdpSocket query;
    UdpSocket responder;
    ENetHost* host = nullptr;
    NetGuid instance;
    uint32_t localSeq = 0;
    uint32_t nextSeq = 1;
    int limit = int(kMaxSessionPlayers);
    std::vector<Member> members;                          // every remote player
    std::vector<std::pair<ENetPeer*, int64_t>> strangers; // linked, not yet introduced
    std::deque<RawEvent> deferred;                        // arrived while a join was under way
    uint64_t generation = 0;                              // moves on every close: stale loops stop
    int64_t nextBeat = 0;
    bool inPoll = false;
    std::mt19937_64 rng{std::random_device{}()};
    std::vector<TDXPlayProvider> providers{{kTcpIpProviderName, kTcpIpProviderGuid}};

    Member* ByPeer(ENetPeer* peer) {
        for (Member& m : members)
            if (m.peer == peer) return &m;
        return nullptr;
    }
    Member* ById(uint32_t id) {
        for (Member& m : members)
            if (m.id == id) return &m;
        return nullptr;
    }
    void ForgetStranger(ENetPeer* peer) {
        std::erase_if(strangers, [&](const auto& s) { return s.first == peer; });
    }
    void ForgetPeer(ENetPeer* peer) {
        ForgetStranger(peer);
        std::erase_if(deferred, [&](const RawEvent& e) { return e.peer == peer; });
    }
    // One event if one is due, without waiting more than `waitMs`.
    bool Service(RawEvent& out, uint32_t waitMs) {
        if (!host) return false;
        ENetEvent ev;
        if (enet_host_service(host, &ev, waitMs) <= 0) return false;
        out.type = ev.type;
        out.peer = ev.peer;
        out.data = ev.data;
        out.bytes.clear();
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            out.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
        }
        return true;
    }
    uint16_t ListenPort() const {
        if (!host) return 0;
        ENetAddress a{};
        if (enet_socket_get_address(host->socket, &a) != 0) return 0;
        return a.port;
    }
    // Says goodbye to every link, waits a moment for the goodbyes to be taken,
    // and lets go of the socket.
    void Release() {
        if (!host) return;
        int waiting = 0;
        for (Member& m : members) {
            if (m.peer) {
                enet_peer_disconnect(m.peer, kLeaveCode);
                ++waiting;
            }
        }
        enet_host_flush(host);
        const int64_t until = NowMs() + kLeaveWaitMs;
        ENetEvent ev;
        while (waiting > 0 && NowMs() < until && enet_host_service(host, &ev, 10) >= 0) {
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) --waiting;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        enet_host_destroy(host);
        host = nullptr;
    }
};

TCustomDXPlay::TCustomDXPlay() : net_(std::make_unique<Net>()) {
    enet_initialize();
}

TCustomDXPlay::~TCustomDXPlay() {
    // The owner is going away: nobody is left to hear the close.
    OnClose = nullptr;
    OnDeletePlayer = nullptr;
    CloseSession();
}

const std::vector<TDXPlayProvider>& TCustomDXPlay::ProviderNames() const {
    return net_->providers;
}

void TCustomDXPlay::UseProvider(const std::string& name) {
    CloseSession();
    providerName_ = name;
    if (name.empty()) return;
    const auto& providers = ProviderNames();
    const bool known =
        std::any_of(providers.begin(), providers.end(), [&](auto& p) { return p.Name == name; });
    if (!known) {
        providerName_.clear();
        throw EDXPlayError("Provider '" + name + "' not found");
    }
    const auto app = ParseGuid(GUID);
    if (!app || !net_->query.Open(0, false)) {
        providerName_.clear();
        throw EDXPlayError("DirectPlay cannot be initialized");
    }
    net_->app = *app;
    net_->connected = true;
}

void TCustomDXPlay::ListSessions() {
    Net& n = *net_;
    if (!n.connected) throw EDXPlayError("TDXPlay component is not connected now.");
    sessions_.clear();
    sessionsListed_ = false;
    const std::string hostName = TCPIPSetting.Enabled ? TCPIPSetting.HostName : std::string();
    std::vector<uint32_t> targets;
    if (hostName.empty() || hostName == " ") {
        if (BroadcastAddresses.empty()) {
            targets = LocalBroadcastAddresses();
        } else {
            for (const std::string& a : BroadcastAddresses)
                if (auto ip = ResolveIpv4(a)) targets.push_back(*ip);
        }
    } else {
        const auto ip = ResolveIpv4(hostName);
        if (!ip) throw EDXPlayError("Session list cannot be acquired");
        targets.push_back(*ip);
    }
    const uint32_t nonce = static_cast<uint32_t>(n.rng());
    for (FoundSession& f :
         QuerySessions(n.query, targets, DiscoveryPort, n.app, nonce, kListingMs, kListingRepeatMs)) {
        sessions_.push_back({std::move(f.reply.name), f.reply.instance, f.hostIpv4, f.reply.sessionPort,
                             f.reply.players, f.reply.maxPlayers});
    }
    sessionsListed_ = true;
}

const std::vector<TDXPlaySession>& TCustomDXPlay::SessionNames() {
    if (!sessionsListed_) ListSessions();
    return sessions_;
}

int TCustomDXPlay::SessionLimit() const {
    if (MaxPlayers <= 0 || MaxPlayers > int(kMaxSessionPlayers)) return int(kMaxSessionPlayers);
    return MaxPlayers;
}

uint32_t TCustomDXPlay::NewPlayerId() {
    for (;;) {
        const uint32_t id = static_cast<uint32_t>(net_->rng());
        if (id != 0 && players_.IndexOf(id) < 0) return id;
    }
}

uint16_t TCustomDXPlay::SessionPort() const {
    return net_->ListenPort();
}

void TCustomDXPlay::OpenSession(bool create, const std::string& sessionName, const std::string& playerName) {
    Net& n = *net_;
    if (!n.connected) throw EDXPlayError("TDXPlay component is not connected now.");
    if (sessionName.empty()) throw EDXPlayError("Session name is not specified");
    if (playerName.empty()) throw EDXPlayError("Player name is not specified");
    const std::string name = Cut(sessionName, kMaxSessionNameBytes);
    if (isOpen_) throw EDXPlayError("Session " + name + " cannot be opened");
    if (!create) {
        const auto& rows = SessionNames();
        for (const TDXPlaySession& row : rows) {
            if (row.Name == name) {
                const TDXPlaySession chosen = row;
                Join(chosen, playerName);
                return;
            }
        }
        throw EDXPlayError("Session '" + name + "' not found");
    }
    const uint16_t port = TCPIPSetting.Enabled && TCPIPSetting.Port ? TCPIPSetting.Port : kDefaultSessionPort;
    n.host = CreateHost(port);
    if (!n.host) throw EDXPlayError("Session " + name + " cannot be opened");
    std::generate(n.instance.bytes.begin(), n.instance.bytes.end(), [&] { return uint8_t(n.rng()); });
    n.localSeq = 0;
    n.nextSeq = 1;
    n.limit = SessionLimit();
    StartSession(name, playerName, NewPlayerId(), {});
}

void TCustomDXPlay::JoinSession(std::size_t row, const std::string& playerName) {
    if (!net_->connected) throw EDXPlayError("TDXPlay component is not connected now.");
    if (playerName.empty()) throw EDXPlayError("Player name is not specified");
    const auto& rows = SessionNames();
    if (row >= rows.size()) throw EDXPlayError("Session '" + std::to_string(row) + "' not found");
    if (isOpen_) throw EDXPlayError("Session " + rows[row].Name + " cannot be opened");
    const TDXPlaySession chosen = rows[row];
    Join(chosen, playerName);
}

void TCustomDXPlay::Join(const TDXPlaySession& row, const std::string& playerName) {
    Net& n = *net_;
    const std::string failure = "Session " + row.Name + " cannot be opened";
    const uint16_t port = TCPIPSetting.Enabled && TCPIPSetting.Port ? TCPIPSetting.Port : kDefaultSessionPort;
    n.host = CreateHost(port);
    if (!n.host) throw EDXPlayError(failure);
    auto fail = [&]() {
        n.members.clear();
        n.deferred.clear();
        n.strangers.clear();
        enet_host_destroy(n.host);
        n.host = nullptr;
        throw EDXPlayError(failure);
    };

    ENetAddress address{row.HostIpv4, row.HostPort};
    ENetPeer* hostPeer = enet_host_connect(n.host, &address, kChannels, kLinkMagic);
    if (!hostPeer) fail();
    SetTimeouts(hostPeer);
    const uint32_t localId = NewPlayerId();
    const std::string name = Cut(playerName, kMaxPlayerNameBytes);

    // First the host: it says whether we may come in and who else is there.
    std::optional<WelcomeMsg> welcome;
    bool refused = false;
    RawEvent e;
    for (const int64_t until = NowMs() + kConnectWaitMs; !welcome && !refused && NowMs() < until;) {
        if (!n.Service(e, 10)) continue;
        if (e.peer != hostPeer) {
            n.deferred.push_back(std::move(e));
            continue;
        }
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            Send(hostPeer, EncodeJoin({n.app, row.Instance, localId, n.ListenPort(), name}));
            enet_host_flush(n.host);
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE && !ParseBeat(e.bytes)) {
            welcome = ParseWelcome(e.bytes);
            refused = !welcome;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            refused = true;
        }
    }
    if (!welcome) {
        enet_peer_reset(hostPeer);
        fail();
    }

    n.instance = row.Instance;
    n.localSeq = welcome->seq;
    n.nextSeq = welcome->seq + 1;
    n.limit = welcome->maxPlayers ? welcome->maxPlayers : int(kMaxSessionPlayers);
    std::vector<std::pair<uint32_t, std::string>> names;
    for (const MemberEntry& m : welcome->members) {
        if (m.id == localId || n.ById(m.id)) continue;
        Net::Member member{m.id, m.seq, m.port, nullptr, false, 0, m.name};
        if (m.ipv4 == 0) { // the host itself: the link we already have
            member.peer = hostPeer;
            member.listenPort = row.HostPort;
            member.linked = true;
        } else {
            // A player on the host's own machine is known to the host by a
            // loopback address, which means the host's address to us.
            ENetAddress a{IsLoopback(m.ipv4) && !IsLoopback(row.HostIpv4) ? row.HostIpv4 : m.ipv4, m.port};
            member.peer = enet_host_connect(n.host, &a, kChannels, kLinkMagic);
            if (!member.peer) continue;
            SetTimeouts(member.peer);
        }
        n.nextSeq = std::max(n.nextSeq, m.seq + 1);
        n.members.push_back(member);
        names.emplace_back(m.id, m.name);
    }
    if (std::none_of(n.members.begin(), n.members.end(), [&](auto& m) { return m.peer == hostPeer; })) {
        enet_peer_reset(hostPeer);
        fail();
    }

    // Then everyone else, all at once: each greets us back before we count it in.
    const HelloMsg hello{n.instance, localId, n.localSeq, n.ListenPort(), name};
    auto pending = [&] {
        return std::any_of(n.members.begin(), n.members.end(), [](auto& m) { return !m.linked && m.peer; });
    };
    for (const int64_t until = NowMs() + kConnectWaitMs; pending() && NowMs() < until;) {
        if (!n.Service(e, 10)) continue;
        Net::Member* m = n.ByPeer(e.peer);
        if (!m || m->linked) {
            n.deferred.push_back(std::move(e));
            continue;
        }
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            Send(e.peer, EncodeHello(hello));
            enet_host_flush(n.host);
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE && ParseHelloAck(e.bytes)) {
            m->linked = true;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            m->peer = nullptr; // refused us or gone: left out below
        }
    }
    // Whoever has not answered yet does not hold the join any longer. It may
    // well be a player joining at this very moment, who answers only once its
    // own join is done: the link stays, the greeting is finished from Poll and
    // the player counted in then; silence drops it like any other member.
    for (Net::Member& m : n.members)
        if (!m.linked) std::erase_if(names, [&](auto& p) { return p.first == m.id; });
    std::erase_if(n.members, [](auto& m) { return !m.linked && !m.peer; });

    // The others follow the local player in join order, so index 1 is the
    // earliest player still in the session.
    std::sort(n.members.begin(), n.members.end(), [](auto& a, auto& b) { return a.seq < b.seq; });
    std::vector<TDXPlayPlayer> remote;
    for (const Net::Member& m : n.members) {
        if (!m.linked) continue;
        auto it = std::find_if(names.begin(), names.end(), [&](auto& p) { return p.first == m.id; });
        remote.push_back({m.id, it == names.end() ? std::string() : it->second, true});
    }
    StartSession(row.Name, name, localId, std::move(remote));
}

void TCustomDXPlay::StartSession(const std::string& sessionName, const std::string& playerName,
                                 uint32_t localId, std::vector<TDXPlayPlayer> remote) {
    openSessionName_ = sessionName;
    isOpen_ = true;
    isHost_ = false;
    players_.items_.clear();
    players_.items_.push_back({localId, Cut(playerName, kMaxPlayerNameBytes), false});
    players_.items_.insert(players_.items_.end(), remote.begin(), remote.end());
    for (Net::Member& m : net_->members)
        m.lastHeard = NowMs();
    UpdateHost();
    try {
        openEventRaised_ = true;
        if (OnOpen) OnOpen(*this);
        if (isOpen_) RaiseAdd(players_[0]);
    } catch (...) {
        CloseSession();
        throw;
    }
}

void TCustomDXPlay::UpdateHost() {
    Net& n = *net_;
    if (!isOpen_) return;
    const bool earliest =
        std::all_of(n.members.begin(), n.members.end(), [&](auto& m) { return m.seq > n.localSeq; });
    if (earliest && !isHost_) {
        isHost_ = true;
        // Shared, so that several sessions hosted on one machine all hear a
        // broadcast. A host that cannot take the port still plays; it is only
        // not found by listing.
        n.responder.Open(DiscoveryPort, true);
    }
    if (!earliest) isHost_ = false;
}

void TCustomDXPlay::RaiseAdd(const TDXPlayPlayer& player) {
    const TDXPlayPlayer copy = player; // the handler may close the session under it
    if (OnAddPlayer) OnAddPlayer(*this, copy);
}

void TCustomDXPlay::CloseSession() {
    Net& n = *net_;
    ++n.generation;
    isOpen_ = false;
    sessionsListed_ = false;
    // Whatever the close handler does, the links are released below.
    struct Releaser {
        TCustomDXPlay& self;
        ~Releaser() {
            Net& n = *self.net_;
            n.Release();
            self.providerName_.clear();
            self.openSessionName_.clear();
            self.sessions_.clear();
            n.connected = false;
            n.query.Close();
            n.responder.Close();
            n.members.clear();
            n.strangers.clear();
            n.deferred.clear();
            self.players_.items_.clear();
            self.isHost_ = false;
        }
    } releaser{*this};
    if (openEventRaised_) {
        openEventRaised_ = false;
        if (OnClose) OnClose(*this);
    }
}

void TCustomDXPlay::SendData(uint32_t target, const void* data, std::size_t size) {
    if (!isOpen_) return;
    if (size < 4 || size > kMaxDataBytes) throw EDXPlayError("The message form is illegal");
    Net& n = *net_;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (target == players_[0].Id) {
        const TDXPlayPlayer local = players_[0];
        if (OnMessage) OnMessage(*this, local, bytes, size);
        return;
    }
    const auto wire = EncodeData({bytes, size});
    ENetPacket* packet = enet_packet_create(wire.data(), wire.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return;
    for (Net::Member& m : n.members)
        if (m.peer && m.linked && (target == 0 || target == m.id))
            enet_peer_send(m.peer, kDataChannel, packet);
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    enet_host_flush(n.host);
}

void TCustomDXPlay::Poll() {
    Net& n = *net_;
    if (!isOpen_ || !n.host || n.inPoll) return;
    n.inPoll = true;
    struct Leave {
        Net& n;
        ~Leave() { n.inPoll = false; }
    } leave{n};
    const uint64_t generation = n.generation;
    while (!n.deferred.empty() && generation == n.generation) {
        RawEvent e = std::move(n.deferred.front());
        n.deferred.pop_front();
        HandleEvent(e);
    }
    RawEvent e;
    while (generation == n.generation && n.Service(e, 0))
        HandleEvent(e);
    if (generation != n.generation) return;
    const int64_t now = NowMs();
    if (now >= n.nextBeat) {
        n.nextBeat = now + kBeatMs;
        const auto beat = EncodeBeat();
        for (Net::Member& m : n.members) {
            if (!m.linked) continue;
            ENetPacket* packet = enet_packet_create(beat.data(), beat.size(), ENET_PACKET_FLAG_UNSEQUENCED);
            if (packet && enet_peer_send(m.peer, kBeatChannel, packet) < 0) enet_packet_destroy(packet);
        }
        enet_host_flush(n.host);
    }
    for (std::size_t i = 0; i < n.members.size();) {
        if (now - n.members[i].lastHeard <= kSilenceMs) {
            ++i;
            continue;
        }
        // Tell it so, in case it can still hear, and forget it as one gone dead.
        RawEvent e{ENET_EVENT_TYPE_DISCONNECT, n.members[i].peer, 0, {}};
        enet_peer_disconnect_now(e.peer, 0);
        n.ForgetPeer(e.peer);
        RemovePeer(e);
        if (generation != n.generation) return;
        i = 0;
    }
    if (isHost_) AnswerDiscovery();
    for (auto& [peer, since] : n.strangers)
        if (now - since > kStrangerGraceMs) enet_peer_reset(peer);
    std::erase_if(n.strangers, [&](auto& s) { return now - s.second > kStrangerGraceMs; });
}

void TCustomDXPlay::HandleEvent(RawEvent& e) {
    Net& n = *net_;
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (Net::Member* m = n.ByPeer(e.peer); m && !m->linked) {
            // A link our join asked for, made only now: greet it.
            const HelloMsg hello{n.instance, players_[0].Id, n.localSeq, n.ListenPort(), players_[0].Name};
            Send(e.peer, EncodeHello(hello));
            enet_host_flush(n.host);
            return;
        }
        // Links are made by joiners only, so a link that appears is one asking in.
        if (e.data != kLinkMagic || n.ByPeer(e.peer)) {
            enet_peer_reset(e.peer);
            return;
        }
        SetTimeouts(e.peer);
        n.strangers.emplace_back(e.peer, NowMs());
        return;
    case ENET_EVENT_TYPE_RECEIVE: {
        if (Net::Member* m = n.ByPeer(e.peer)) {
            m->lastHeard = NowMs();
            if (!m->linked) {
                // The answer to a greeting our join could not wait for. The
                // others stay in join order, so index 1 remains the earliest.
                if (!ParseHelloAck(e.bytes)) return;
                m->linked = true;
                auto at = players_.items_.begin() + 1;
                while (at != players_.items_.end()) {
                    const Net::Member* other = n.ById(at->Id);
                    if (other && other->seq > m->seq) break;
                    ++at;
                }
                RaiseAdd(*players_.items_.insert(at, {m->id, m->name, true}));
                return;
            }
            if (ParseBeat(e.bytes)) return;
            const auto payload = ParseData(e.bytes);
            const int index = players_.IndexOf(m->id);
            if (!payload || index < 0) return;
            const TDXPlayPlayer from = players_[index];
            if (OnMessage) OnMessage(*this, from, payload->data(), payload->size());
            return;
        }
        const bool stranger =
            std::any_of(n.strangers.begin(), n.strangers.end(), [&](auto& s) { return s.first == e.peer; });
        if (!stranger) return;
        const auto type = PeekSessionMsg(e.bytes);
        if (type == SessionMsg::Join)
            HandleJoin(e);
        else if (type == SessionMsg::Hello)
            HandleHello(e);
        return;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
        RemovePeer(e);
        return;
    default:
        return;
    }
}

void TCustomDXPlay::HandleJoin(RawEvent& e) {
    Net& n = *net_;
    const auto join = ParseJoin(e.bytes);
    n.ForgetStranger(e.peer);
    if (!join) {
        enet_peer_reset(e.peer);
        return;
    }
    std::optional<RefuseReason> refusal;
    if (join->app != n.app || join->instance != n.instance)
        refusal = RefuseReason::WrongSession;
    else if (!isHost_)
        refusal = RefuseReason::NotHost;
    else if (players_.Count() >= n.limit)
        refusal = RefuseReason::Full;
    else if (players_.IndexOf(join->id) >= 0)
        refusal = RefuseReason::DuplicateId;
    if (refusal) {
        Send(e.peer, EncodeRefuse(*refusal));
        enet_peer_disconnect_later(e.peer, 0);
        enet_host_flush(n.host);
        return;
    }
    WelcomeMsg welcome;
    welcome.seq = n.nextSeq++;
    welcome.maxPlayers = static_cast<uint8_t>(n.limit);
    welcome.sessionName = openSessionName_;
    welcome.members.push_back({players_[0].Id, n.localSeq, 0, 0, players_[0].Name});
    for (const Net::Member& m : n.members) {
        if (!m.linked) continue; // not in the session until it answers us
        const int index = players_.IndexOf(m.id);
        welcome.members.push_back({m.id, m.seq, m.peer->address.host, m.listenPort,
                                   index >= 0 ? players_[index].Name : std::string()});
    }
    Send(e.peer, EncodeWelcome(welcome));
    enet_host_flush(n.host);
    n.members.push_back({join->id, welcome.seq, join->listenPort, e.peer, true, NowMs(), join->name});
    players_.items_.push_back({join->id, join->name, true});
    RaiseAdd(players_.items_.back());
}

void TCustomDXPlay::HandleHello(RawEvent& e) {
    Net& n = *net_;
    const auto hello = ParseHello(e.bytes);
    n.ForgetStranger(e.peer);
    if (!hello || hello->instance != n.instance || players_.IndexOf(hello->id) >= 0 ||
        players_.Count() >= n.limit || hello->seq <= n.localSeq) {
        enet_peer_reset(e.peer);
        return;
    }
    Send(e.peer, EncodeHelloAck());
    enet_host_flush(n.host);
    n.members.push_back({hello->id, hello->seq, hello->listenPort, e.peer, true, NowMs(), hello->name});
    n.nextSeq = std::max(n.nextSeq, hello->seq + 1);
    players_.items_.push_back({hello->id, hello->name, true});
    RaiseAdd(players_.items_.back());
}

void TCustomDXPlay::RemovePeer(RawEvent& e) {
    Net& n = *net_;
    n.ForgetStranger(e.peer);
    Net::Member* m = n.ByPeer(e.peer);
    if (!m) return;
    const uint32_t id = m->id;
    const bool died = e.data != kLeaveCode;
    std::erase_if(n.members, [&](auto& x) { return x.peer == e.peer; });
    const int index = players_.IndexOf(id);
    const uint64_t generation = n.generation;
    if (index >= 0) {
        const TDXPlayPlayer gone = players_[index];
        if (OnDeletePlayer) OnDeletePlayer(*this, gone);
        if (generation != n.generation) return;
        std::erase_if(players_.items_, [&](auto& p) { return p.Id == id; });
    }
    // Every link died and none said goodbye: it is our own line that is down.
    if (died && n.members.empty()) {
        if (OnSessionLost) OnSessionLost(*this);
        if (generation == n.generation) CloseSession();
        return;
    }
    UpdateHost();
}

void TCustomDXPlay::AnswerDiscovery() {
    Net& n = *net_;
    if (!n.responder.IsOpen()) return;
    AnswerQueries(n.responder, n.app, [&]() -> std::optional<DiscoveryReply> {
        if (players_.Count() >= n.limit) return std::nullopt; // full sessions are not offered
        DiscoveryReply r;
        r.instance = n.instance;
        r.sessionPort = n.ListenPort();
        r.players = static_cast<uint8_t>(players_.Count());
        r.maxPlayers = static_cast<uint8_t>(n.limit);
        r.name = openSessionName_;
        return r;
    });
}

} // namespace vv
