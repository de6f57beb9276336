#include "shell/internet_links.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vv {

IceServers RelayServersFor(DirectoryClient& client, const Membership& m) {
    IceServers s;
    const auto relay = client.Relay(m);
    if (!relay) return s;
    for (const std::string& uri : relay->uris) {
        if (const auto turn = ParseIceUri(uri, "turn")) {
            s.turnHost = s.stunHost = turn->first;
            s.turnPort = s.stunPort = turn->second;
            s.turnUsername = relay->username;
            s.turnPassword = relay->password;
            break;
        }
    }
    return s;
}

namespace {

using Clock = std::chrono::steady_clock;
// What a player whose links are made through the directory offers everyone:
// its real descriptions go to one player each. A joiner that finds its host
// offering this links to the session's players; one that does not joins the
// host at its address, as hosts that do not link this way expect.
constexpr const char* kLinksMark = "links 1";
// A host says it links as soon as it is listed; a machine busy with other
// work gets far longer. Only a joiner of a host that does not link this way
// waits it out.
constexpr auto kHostMarkWithin = std::chrono::seconds(15);
constexpr auto kAskEvery = std::chrono::milliseconds(500);
// Linking takes a second or two, through the relay some more; these bounds
// are for a machine busy with other work.
constexpr auto kLinksWithin = std::chrono::seconds(90);
constexpr auto kOthersWithin = std::chrono::seconds(30);
constexpr auto kLookEvery = std::chrono::milliseconds(50);

} // namespace

struct InternetLinks::Shared {
    Shared(const Options& o)
        : client(o.service, o.limits), player(o.player), localAddresses(o.localAddresses), log(o.log) {}

    void Log(const std::string& line) const {
        if (log) log(line);
    }
    std::optional<Membership> Self() {
        std::lock_guard lock(mutex);
        return self;
    }

    std::optional<IceServers> Servers() {
        const auto me = Self();
        if (!me) return std::nullopt;
        IceServers s = RelayServersFor(client, *me);
        if (!s.turnPort) Log("no relay: " + client.LastError());
        s.localAddresses = localAddresses;
        return s;
    }

    std::optional<std::vector<IceMesh::Peer>> Exchange(const std::vector<IceMesh::Offer>& offers) {
        const auto me = Self();
        if (!me) return std::nullopt;
        std::vector<DirectoryClient::Offer> wire;
        for (const IceMesh::Offer& o : offers)
            wire.emplace_back(o.to, o.description);
        const auto peers = client.Peers(*me, player, kLinksMark, wire);
        if (!peers) {
            // The entry went (its host left): the links made stay, nobody new comes.
            if (client.LastStatus() == 404) return std::vector<IceMesh::Peer>{};
            return std::nullopt;
        }
        std::vector<IceMesh::Peer> out;
        for (const DirectoryPeer& p : *peers)
            out.push_back({p.member, p.name, p.candidates == kLinksMark ? std::string() : p.candidates});
        return out;
    }

    // Used by the joiner's thread until the mesh starts, then by the mesh's thread only.
    DirectoryClient client;
    const std::string player;
    const std::vector<std::string> localAddresses;
    const std::function<void(const std::string&)> log;
    std::mutex mutex;
    std::condition_variable cancelled;
    bool cancel = false;
    std::optional<Membership> self;
};

InternetLinks::InternetLinks(Options options) : shared_(std::make_shared<Shared>(options)) {}

InternetLinks::~InternetLinks() {
    Cancel();
}

std::shared_ptr<IceMesh> InternetLinks::NewMesh(const std::string& self) const {
    // The mesh holds what its thread uses, not this object.
    return std::make_shared<IceMesh>(
        self, [s = shared_] { return s->Servers(); },
        [s = shared_](const std::vector<IceMesh::Offer>& offers) { return s->Exchange(offers); });
}

template <class Duration> bool InternetLinks::Pause(Duration d) {
    std::unique_lock lock(shared_->mutex);
    return shared_->cancelled.wait_for(lock, d, [&] { return shared_->cancel; });
}

void InternetLinks::Cancel() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->cancel = true;
    }
    shared_->cancelled.notify_all();
}

void InternetLinks::Host() {
    mesh_ = NewMesh(kHostMember);
}

void InternetLinks::SetHosted(const std::optional<HostedSession>& hosted) {
    {
        std::lock_guard lock(shared_->mutex);
        const std::optional<Membership> now = hosted ? std::optional(hosted->host) : std::nullopt;
        std::optional<Membership>& self = shared_->self;
        if (now.has_value() == self.has_value() && (!now || now->sessionId == self->sessionId)) return;
        self = now;
    }
    // Joiners look for the host among the entry's members before they link:
    // it says so at once, not at the mesh's next turn.
    if (mesh_) mesh_->Wake();
}

bool InternetLinks::Join(const DirectorySession& row) {
    DirectoryClient& client = shared_->client;
    std::vector<DirectoryPeer> peers;
    const auto self = client.Join(row.id, shared_->player, kLinksMark, peers);
    if (!self) {
        shared_->Log("not a member of " + row.id + ": " + client.LastError());
        return false;
    }
    auto hostLinks = [&] {
        for (const DirectoryPeer& p : peers)
            if (p.member == kHostMember) return p.candidates == kLinksMark;
        return false;
    };
    for (const auto until = Clock::now() + kHostMarkWithin; !hostLinks() && Clock::now() < until;) {
        if (Pause(kAskEvery)) return false;
        if (auto again = client.Peers(*self, shared_->player, kLinksMark)) peers = std::move(*again);
    }
    if (!hostLinks()) return false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->cancel) return false;
        shared_->self = self;
    }
    mesh_ = NewMesh(self->member);
    return true;
}

std::optional<uint16_t> InternetLinks::WaitForHost() {
    if (!mesh_) return std::nullopt;
    auto hostLinked = [&] {
        for (const IceMesh::LinkReport& l : mesh_->Links())
            if (l.member == kHostMember) return l.path != LinkPath::None;
        return false;
    };
    // A member that went without leaving stays in the entry for a while, and
    // its link never comes: once the host's is up, the others get a while
    // longer; one not linked by then is dialled all the same, and goes as
    // any player goes whose link does not come.
    const auto until = Clock::now() + kLinksWithin;
    std::optional<Clock::time_point> othersUntil;
    while (Clock::now() < until && !mesh_->Settled() && (!othersUntil || Clock::now() < *othersUntil)) {
        if (!othersUntil && hostLinked()) othersUntil = Clock::now() + kOthersWithin;
        if (Pause(kLookEvery)) return std::nullopt;
    }
    for (const IceMesh::LinkReport& l : mesh_->Links()) {
        shared_->Log("link to " + l.name + " (" + l.member + "): " + LinkPathName(l.path));
        if (l.member == kHostMember && l.path != LinkPath::None) return mesh_->PortOf(IceMesh::Tag(l.member));
    }
    return std::nullopt;
}

LinkPath InternetLinks::PathOf(uint32_t tag) const {
    if (!mesh_) return LinkPath::None;
    for (const IceMesh::LinkReport& l : mesh_->Links())
        if (IceMesh::Tag(l.member) == tag) return l.path;
    return LinkPath::None;
}

} // namespace vv
