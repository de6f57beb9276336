/*
 * Runs the game-thread side of the session transport. UseProvider opens the discovery socket and
 * marks the transport connected, and ListSessions and AskHost ask hosts for their sessions through
 * that socket. OpenSession and JoinSession obtain a SessionService, which Open installs together
 * with the player list. Poll then takes the service's queued events in one batch, and Dispatch
 * turns each into a handler call and a change to that list. CloseSession advances a generation
 * counter, so any loop that is running a handler can notice the close; it also drops the
 * connection, so UseProvider must run again before the next listing or open.
 */
#include "net/dxplay.h"

#include <enet/enet.h>

#include <algorithm>
#include <deque>
#include <random>

#include "net/net_packets.h"

namespace vv {

namespace {

constexpr int kListingMs = 400;
constexpr int kListingRepeatMs = 120;
// A listing that finds nothing at once waits this long in all for a slow line.
constexpr int kListingPatienceMs = 2000;

// Keeps at most `limit` bytes, counted as bytes and not characters: a 40-byte name with a limit of
// 31 comes back as its first 31 bytes, and a shorter one comes back whole.
std::string Cut(const std::string& s, std::size_t limit) {
    return s.substr(0, std::min(s.size(), limit));
}

} // namespace

// Linear search that returns the first match. Ids are kept unique by NewPlayerId and by the
// duplicate check in Dispatch.
int TDXPlayPlayers::IndexOf(uint32_t id) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Id == id) return static_cast<int>(i);
    return -1;
}

struct TCustomDXPlay::Net {
    // Set only by a UseProvider that succeeds and cleared by every CloseSession; listing, asking
    // and opening all refuse to run without it.
    bool connected = false;
    NetGuid app;
    // The UDP socket that listings and AskHost send from; UseProvider opens it and CloseSession
    // closes it.
    UdpSocket query;
    // The open session's service, or null when no session is open; a close moves it into `closing`
    // instead of destroying it.
    std::unique_ptr<SessionService> service;
    // Closed sessions whose threads are still saying goodbye. A close never
    // waits for them (it may come from inside an event); the next open, or the
    // transport's end, does.
    std::vector<std::unique_ptr<SessionService>> closing;
    uint64_t generation = 0; // moves on every close: the events of a closed session stop
    // Keeps a handler that calls Poll from starting a second pass over the events while the first
    // is still dispatching.
    bool inPoll = false;
    // Source of the listing nonces, the player ids and the session instance bytes.
    std::mt19937_64 rng{std::random_device{}()};
    std::vector<TDXPlayProvider> providers{{kTcpIpProviderName, kTcpIpProvider}};

    // Frees the closed services whose threads have finished, so they do not pile up between opens;
    // unfinished ones stay until the next open clears the list.
    void ForgetEnded() {
        std::erase_if(closing, [](const auto& s) { return s->Ended(); });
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

// Any session and listing end first, even when the name is the same as before. An empty name
// leaves the transport disconnected without an error. On every failure providerName_ is emptied
// before the throw, so ProviderName never shows a provider that is not in use.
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
    // The GUID setting must parse as an identifier. The parsed value goes into every listing query
    // and every session's settings as the application id.
    const auto app = ParseGuid(GUID);
    if (!app || !net_->query.Open(0, false)) {
        providerName_.clear();
        throw EDXPlayError("DirectPlay cannot be initialized");
    }
    net_->app = *app;
    net_->connected = true;
}

// An unknown identifier closes the session before throwing, just as the name overload would, so
// both overloads leave the same state on failure.
void TCustomDXPlay::UseProvider(const NetGuid& provider) {
    const auto& providers = ProviderNames();
    const auto it =
        std::find_if(providers.begin(), providers.end(), [&](auto& p) { return p.Guid == provider; });
    if (it == providers.end()) {
        CloseSession();
        throw EDXPlayError("Provider '" + FormatGuid(provider) + "' not found");
    }
    UseProvider(it->Name);
}

// Empties the listing and clears sessionsListed_ before anything can throw, so a failed listing
// shows as not listed and the next SessionNames tries again.
void TCustomDXPlay::ListSessions() {
    Net& n = *net_;
    if (!n.connected) throw EDXPlayError("TDXPlay component is not connected now.");
    sessions_.clear();
    sessionsListed_ = false;
    const std::string hostName = TCPIPSetting.Enabled ? TCPIPSetting.HostName : std::string();
    std::vector<uint32_t> targets;
    // An empty host name, or one that is a single space, means the whole local network; any other
    // name means asking that host alone.
    if (hostName.empty() || hostName == " ") {
        if (BroadcastAddresses.empty()) {
            targets = LocalBroadcastAddresses();
        } else {
            // Configured broadcast addresses that do not resolve are skipped without an error; if
            // none resolve, nothing is asked and the listing comes back empty.
            for (const std::string& a : BroadcastAddresses)
                if (auto ip = ResolveIpv4(a)) targets.push_back(*ip);
        }
    } else {
        // A named host that does not resolve fails the whole listing, unlike the broadcast case.
        const auto ip = ResolveIpv4(hostName);
        if (!ip) throw EDXPlayError("Session list cannot be acquired");
        targets.push_back(*ip);
    }
    // Each listing gets a new random nonce, passed to QuerySessions along with the application id.
    const uint32_t nonce = static_cast<uint32_t>(n.rng());
    for (FoundSession& f : QuerySessions(n.query, targets, DiscoveryPort, n.app, nonce, kListingMs,
                                         kListingRepeatMs, kListingPatienceMs)) {
        sessions_.push_back({std::move(f.reply.name), f.reply.instance, f.hostIpv4, f.reply.sessionPort,
                             f.reply.players, f.reply.maxPlayers, f.reply.inPlay});
    }
    // Reached only when QuerySessions returns, so an exception from it leaves the listing marked
    // as not made.
    sessionsListed_ = true;
}

// Lists lazily: the first call after a close, or after a failed listing, runs ListSessions and can
// throw its errors.
const std::vector<TDXPlaySession>& TCustomDXPlay::SessionNames() {
    if (!sessionsListed_) ListSessions();
    return sessions_;
}

// Zero, negative or oversized limits all become kMaxSessionPlayers: MaxPlayers 0 or 500 gives
// kMaxSessionPlayers, while MaxPlayers 4 gives 4.
int TCustomDXPlay::SessionLimit() const {
    if (MaxPlayers <= 0 || MaxPlayers > int(kMaxSessionPlayers)) return int(kMaxSessionPlayers);
    return MaxPlayers;
}

// Draws until it finds an id that is neither 0, which SendData's callers use to mean everyone
// else, nor one already in the player list.
uint32_t TCustomDXPlay::NewPlayerId() {
    for (;;) {
        const uint32_t id = static_cast<uint32_t>(net_->rng());
        if (id != 0 && players_.IndexOf(id) < 0) return id;
    }
}

uint16_t TCustomDXPlay::SessionPort() const {
    return net_->service ? net_->service->ListenPort() : 0;
}

std::optional<LinkState> TCustomDXPlay::Link(uint32_t id) const {
    return net_->service ? net_->service->Link(id) : std::nullopt;
}

// The session port falls back to kDefaultSessionPort both when TCP/IP settings are off and when
// their Port is 0. The local name is cut to the same length Open uses for the first entry of
// `Players`, so the service and the list agree on it.
ServiceSettings TCustomDXPlay::Settings(const std::string& sessionName, const std::string& playerName,
                                        uint32_t localId, int limit) const {
    ServiceSettings s;
    s.app = net_->app;
    s.port = TCPIPSetting.Enabled && TCPIPSetting.Port ? TCPIPSetting.Port : kDefaultSessionPort;
    s.discoveryPort = DiscoveryPort;
    s.limit = limit;
    s.sessionName = sessionName;
    s.localId = localId;
    s.localName = Cut(playerName, kMaxPlayerNameBytes);
    s.latestOnlyBelow = LatestOnlyBelow;
    s.guaranteedState = GuaranteedState;
    s.onWaiting = OnEventsWaiting;
    s.routes = Routes;
    return s;
}

// The checks run in this order, so an empty session name is reported before an empty player name,
// and the name used everywhere after is the cut one.
void TCustomDXPlay::OpenSession(bool create, const std::string& sessionName, const std::string& playerName) {
    Net& n = *net_;
    if (!n.connected) throw EDXPlayError("TDXPlay component is not connected now.");
    if (sessionName.empty()) throw EDXPlayError("Session name is not specified");
    if (playerName.empty()) throw EDXPlayError("Player name is not specified");
    const std::string name = Cut(sessionName, kMaxSessionNameBytes);
    if (isOpen_) throw EDXPlayError("Session " + name + " cannot be opened");
    if (!create) {
        const auto& rows = SessionNames();
        // Only the first row whose name equals the cut name is joined; JoinSession by row is the
        // way to pick between sessions that share a name.
        for (const TDXPlaySession& row : rows) {
            if (row.Name == name) {
                // Copied because `rows` refers to sessions_, which CloseSession empties, and a
                // close can happen during Join through its handlers.
                const TDXPlaySession chosen = row;
                Join(chosen, playerName);
                return;
            }
        }
        throw EDXPlayError("Session '" + name + "' not found");
    }
    n.closing.clear(); // the port of a session just closed may be wanted again
    NetGuid instance;
    // A fresh random instance for every session created; players who join take it from their
    // listing row.
    std::generate(instance.bytes.begin(), instance.bytes.end(), [&] { return uint8_t(n.rng()); });
    const uint32_t localId = NewPlayerId();
    auto service = SessionService::Host(Settings(name, playerName, localId, SessionLimit()), instance);
    // A host that cannot start, for example because its port is taken, leaves everything closed
    // and throws.
    if (!service) throw EDXPlayError("Session " + name + " cannot be opened");
    Open(std::move(service), name, instance, playerName, localId, {}, true);
}

void TCustomDXPlay::JoinSession(std::size_t row, const std::string& playerName) {
    if (!net_->connected) throw EDXPlayError("TDXPlay component is not connected now.");
    if (playerName.empty()) throw EDXPlayError("Player name is not specified");
    const auto& rows = SessionNames();
    // The bounds check comes after the listing, so a row number refers to the listing as it stands
    // now, which may have just been made.
    if (row >= rows.size()) throw EDXPlayError("Session '" + std::to_string(row) + "' not found");
    if (isOpen_) throw EDXPlayError("Session " + rows[row].Name + " cannot be opened");
    // Copied for the same reason as in OpenSession: sessions_ may be emptied while Join runs.
    const TDXPlaySession chosen = rows[row];
    Join(chosen, playerName);
}

void TCustomDXPlay::JoinSession(const TDXPlaySession& row, const std::string& playerName) {
    if (!net_->connected) throw EDXPlayError("TDXPlay component is not connected now.");
    if (playerName.empty()) throw EDXPlayError("Player name is not specified");
    if (isOpen_) throw EDXPlayError("Session " + row.Name + " cannot be opened");
    Join(row, playerName);
}

// Leaves sessions_ and sessionsListed_ untouched; the rows it returns belong to the caller and go
// to the row overload of JoinSession.
std::vector<TDXPlaySession> TCustomDXPlay::AskHost(uint32_t hostIpv4, uint16_t discoveryPort) {
    Net& n = *net_;
    if (!n.connected) throw EDXPlayError("TDXPlay component is not connected now.");
    std::vector<TDXPlaySession> rows;
    const uint32_t nonce = static_cast<uint32_t>(n.rng());
    for (FoundSession& f : QuerySessions(n.query, {hostIpv4}, discoveryPort, n.app, nonce, kListingMs,
                                         kListingRepeatMs, kListingPatienceMs))
        rows.push_back({std::move(f.reply.name), f.reply.instance, f.hostIpv4, f.reply.sessionPort,
                        f.reply.players, f.reply.maxPlayers, f.reply.inPlay});
    return rows;
}

// Destroying the closed services here is what waits for their threads, before a new service binds
// its port.
void TCustomDXPlay::Join(const TDXPlaySession& row, const std::string& playerName) {
    Net& n = *net_;
    n.closing.clear();
    const uint32_t localId = NewPlayerId();
    std::vector<RosterEntry> others;
    JoinFailure failure = JoinFailure::None;
    // Handed to the service to call while it waits for the host's answer; it forwards to OnWait
    // only when a handler is set.
    const auto waiting = [this] {
        if (OnWait) OnWait(*this);
    };
    auto service = SessionService::Join(Settings(row.Name, playerName, localId, SessionLimit()), row.Instance,
                                        row.HostIpv4, row.HostPort, others, failure, waiting);
    if (!service) {
        // The failure the service reported picks the message, and it travels on in
        // EDXPlayError::Why, so callers can tell a vanished host from a full session.
        switch (failure) {
        case JoinFailure::NoAnswer:
            throw EDXPlayError("Session " + row.Name + " does not answer: its host has gone", failure);
        case JoinFailure::Full:
            throw EDXPlayError("Session " + row.Name + " is full", failure);
        default:
            throw EDXPlayError("Session " + row.Name + " cannot be opened", failure);
        }
    }
    Open(std::move(service), row.Name, row.Instance, playerName, localId, others, false);
}

void TCustomDXPlay::Open(std::unique_ptr<SessionService> service, const std::string& sessionName,
                         const NetGuid& instance, const std::string& playerName, uint32_t localId,
                         const std::vector<RosterEntry>& others, bool host) {
    // Players_ is rebuilt here: the local player always goes at index 0, and the roster the host
    // sent follows in its order, each marked as remote.
    net_->service = std::move(service);
    openSessionName_ = sessionName;
    openInstance_ = instance;
    inPlay_ = false;
    isOpen_ = true;
    isHost_ = host;
    players_.items_.clear();
    players_.items_.push_back({localId, Cut(playerName, kMaxPlayerNameBytes), false});
    for (const RosterEntry& e : others)
        players_.items_.push_back({e.id, e.name, true});
    try {
        // Set before OnOpen, so a close made inside OnOpen, or caused by an exception from it,
        // raises OnClose.
        openEventRaised_ = true;
        if (OnOpen) OnOpen(*this);
        // OnOpen may already have closed the session; the local player's add is then not raised.
        if (isOpen_) RaiseAdd(players_[0]);
    } catch (...) {
        CloseSession();
        throw;
    }
}

void TCustomDXPlay::RaiseAdd(const TDXPlayPlayer& player) {
    const TDXPlayPlayer copy = player; // the handler may close the session under it
    if (OnAddPlayer) OnAddPlayer(*this, copy);
}

// Stored even when no service is open; CloseSession resets it to false.
void TCustomDXPlay::SetInPlay(bool inPlay) {
    inPlay_ = inPlay;
    if (net_->service) net_->service->SetInPlay(inPlay);
}

void TCustomDXPlay::CloseSession() {
    Net& n = *net_;
    // Advanced first, so a Poll or Dispatch that is running a handler notices the close once that
    // handler returns and stops.
    ++n.generation;
    isOpen_ = false;
    sessionsListed_ = false;
    // Whatever the close handler does, the links are released below.
    struct Releaser {
        TCustomDXPlay& self;
        ~Releaser() {
            Net& n = *self.net_;
            if (n.service) {
                // The service thread says goodbye on its own; nobody waits here.
                n.service->Stop();
                // Stop only starts the goodbye; the service waits in `closing` until its thread
                // has ended or the next open clears the list.
                n.closing.push_back(std::move(n.service));
            }
            n.ForgetEnded();
            self.providerName_.clear();
            self.openSessionName_.clear();
            self.openInstance_ = {};
            self.inPlay_ = false;
            self.sessions_.clear();
            // Every close also disconnects, so UseProvider is needed again before the next listing
            // or open.
            n.connected = false;
            n.query.Close();
            self.players_.items_.clear();
            self.isHost_ = false;
        }
    } releaser{*this};
    // OnClose fires only for a session whose open reached OnOpen, and only once per open, since
    // the flag is cleared first.
    if (openEventRaised_) {
        openEventRaised_ = false;
        if (OnClose) OnClose(*this);
    }
}

void TCustomDXPlay::SendData(uint32_t target, const void* data, std::size_t size) {
    // Sending on a closed transport does nothing and does not throw; sizes are checked only while
    // a session is open, so 3 bytes throw only then.
    if (!isOpen_) return;
    if (size < 4 || size > kMaxDataBytes) throw EDXPlayError("The message form is illegal");
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A message to the local player never touches the network: it is raised at once through
    // OnMessage, with a copy of the player, before SendData returns.
    if (target == players_[0].Id) {
        const TDXPlayPlayer local = players_[0];
        if (OnMessage) OnMessage(*this, local, bytes, size);
        return;
    }
    net_->service->Send(target, {bytes, size});
}

void TCustomDXPlay::DropLine() {
    if (net_->service) net_->service->DropLine();
}

std::size_t TCustomDXPlay::EventsWaiting() const {
    return net_->service ? net_->service->Waiting() : 0;
}

void TCustomDXPlay::Poll() {
    Net& n = *net_;
    // Runs before the open check, so finished services are freed even while no session is open.
    n.ForgetEnded();
    if (!isOpen_ || !n.service || n.inPoll) return;
    n.inPoll = true;
    struct Leave {
        Net& n;
        ~Leave() { n.inPoll = false; }
    } leave{n};
    // Taken in one go: what comes in while these run waits for the next call,
    // so a chatty peer cannot keep the frame loop here.
    std::deque<ServiceEvent> events;
    n.service->TakeEvents(events);
    // A handler that closes the session changes the generation, and the rest of the batch is then
    // dropped.
    const uint64_t generation = n.generation;
    for (ServiceEvent& e : events) {
        if (generation != n.generation) return; // closed by a handler
        Dispatch(e);
    }
}

void TCustomDXPlay::Dispatch(ServiceEvent& e) {
    using Kind = ServiceEvent::Kind;
    switch (e.kind) {
    case Kind::Add:
        // An add for a player already in the list is ignored, so the player already listed keeps
        // its index.
        if (players_.IndexOf(e.id) >= 0) return;
        // Appended, never inserted: an index, once seen, stays the player's.
        players_.items_.push_back({e.id, e.name, true});
        RaiseAdd(players_.items_.back());
        return;
    case Kind::Delete: {
        const int index = players_.IndexOf(e.id);
        // An index of 0 is the local player, who is never removed by an event, and -1 is an
        // unknown id; both are ignored.
        if (index <= 0) return;
        const TDXPlayPlayer gone = players_[index];
        const uint64_t generation = net_->generation;
        if (OnDeletePlayer) OnDeletePlayer(*this, gone);
        // If the handler closed the session the list is already empty, so nothing is removed from
        // it.
        if (generation != net_->generation) return;
        std::erase_if(players_.items_, [&](auto& p) { return p.Id == e.id; });
        return;
    }
    case Kind::Message: {
        const int index = players_.IndexOf(e.id);
        // Messages from ids not in the list are dropped without a handler call.
        if (index < 0) return;
        const TDXPlayPlayer from = players_[index];
        if (OnMessage) OnMessage(*this, from, e.bytes.data(), e.bytes.size());
        return;
    }
    case Kind::Host:
        isHost_ = e.isHost;
        return;
    case Kind::Lost: {
        const uint64_t generation = net_->generation;
        if (OnSessionLost) OnSessionLost(*this);
        // A handler that closed or reopened the session itself is not overridden; otherwise the
        // lost session is closed here.
        if (generation == net_->generation) CloseSession();
        return;
    }
    }
}

} // namespace vv
