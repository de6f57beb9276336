#include "internet_links.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace vv::tool {

IceServers RelayServersFor(DirectoryClient& client, const Membership& m) {
    IceServers s;
    const auto relay = client.Relay(m);
    if (!relay) {
        std::cerr << "sessiontool: no relay: " << client.LastError() << "\n";
        return s;
    }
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

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string PathWord(LinkPath path) {
    // The line says only whether the relay carries the link; stderr tells
    // a punched path from one across a LAN.
    return path == LinkPath::Relay ? "relay" : "direct";
}

} // namespace

InternetLinks::InternetLinks(std::string directory, std::string player,
                             std::vector<std::string> localAddresses)
    : client_(std::move(directory)), player_(std::move(player)), localAddresses_(std::move(localAddresses)) {}

InternetLinks::~InternetLinks() = default;

void InternetLinks::Host() {
    mesh_ = std::make_shared<IceMesh>(
        kHostMember, [this] { return Servers(); }, [this](const auto& offers) { return Exchange(offers); });
}

void InternetLinks::SetHosted(const std::optional<HostedSession>& hosted) {
    {
        std::lock_guard lock(mutex_);
        const std::optional<Membership> now = hosted ? std::optional(hosted->host) : std::nullopt;
        if (now.has_value() == self_.has_value() && (!now || now->sessionId == self_->sessionId)) return;
        self_ = now;
    }
    // Joiners look for the host among the entry's members before they link:
    // it says so at once, not at the mesh's next turn.
    if (mesh_) mesh_->Wake();
}

bool InternetLinks::Join(const DirectorySession& row) {
    std::vector<DirectoryPeer> peers;
    const auto self = client_.Join(row.id, player_, kLinksMark, peers);
    if (!self) {
        std::cerr << "sessiontool: not a member of " << row.id << ": " << client_.LastError() << "\n";
        return false;
    }
    auto hostLinks = [&] {
        for (const DirectoryPeer& p : peers)
            if (p.member == kHostMember) return p.candidates == kLinksMark;
        return false;
    };
    for (const auto until = Clock::now() + kHostMarkWithin; !hostLinks() && Clock::now() < until;) {
        std::this_thread::sleep_for(kAskEvery);
        if (auto again = client_.Peers(*self, player_, kLinksMark)) peers = std::move(*again);
    }
    if (!hostLinks()) return false;
    {
        std::lock_guard lock(mutex_);
        self_ = self;
    }
    mesh_ = std::make_shared<IceMesh>(
        self->member, [this] { return Servers(); }, [this](const auto& offers) { return Exchange(offers); });
    return true;
}

std::optional<uint16_t> InternetLinks::WaitForHost() {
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
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const IceMesh::LinkReport& l : mesh_->Links()) {
        std::cerr << "sessiontool: link to " << l.name << " (" << l.member << "): " << LinkPathName(l.path)
                  << "\n";
        if (l.member == kHostMember && l.path != LinkPath::None) return mesh_->PortOf(IceMesh::Tag(l.member));
    }
    return std::nullopt;
}

std::optional<IceServers> InternetLinks::Servers() {
    std::optional<Membership> self;
    {
        std::lock_guard lock(mutex_);
        self = self_;
    }
    if (!self) return std::nullopt;
    IceServers s = RelayServersFor(client_, *self);
    s.localAddresses = localAddresses_;
    return s;
}

std::optional<std::vector<IceMesh::Peer>> InternetLinks::Exchange(const std::vector<IceMesh::Offer>& offers) {
    std::optional<Membership> self;
    {
        std::lock_guard lock(mutex_);
        self = self_;
    }
    if (!self) return std::nullopt;
    std::vector<DirectoryClient::Offer> wire;
    for (const IceMesh::Offer& o : offers)
        wire.emplace_back(o.to, o.description);
    const auto peers = client_.Peers(*self, player_, kLinksMark, wire);
    if (!peers) {
        // The entry went (its host left): the links made stay, nobody new comes.
        if (client_.LastStatus() == 404) return std::vector<IceMesh::Peer>{};
        return std::nullopt;
    }
    std::vector<IceMesh::Peer> out;
    for (const DirectoryPeer& p : *peers)
        out.push_back({p.member, p.name, p.candidates == kLinksMark ? std::string() : p.candidates});
    return out;
}

void InternetLinks::Report(const TDXPlay& play) {
    if (!mesh_) return;
    std::optional<std::vector<IceMesh::LinkReport>> links;
    for (const TDXPlayPlayer& p : play.Players()) {
        if (!p.IsRemote || reported_.count(p.Id)) continue;
        const auto link = play.Link(p.Id);
        if (!link || !link->linked) continue;
        reported_.insert(p.Id);
        LinkPath path = LinkPath::Direct; // reached at its address
        if (link->tag) {
            if (!links) links = mesh_->Links();
            for (const IceMesh::LinkReport& l : *links)
                if (IceMesh::Tag(l.member) == *link->tag) path = l.path;
        }
        std::cerr << "sessiontool: " << p.Name << " linked " << LinkPathName(path) << "\n";
        Line("LINK " + p.Name + " " + PathWord(path) + " " + std::to_string(link->roundTripMs));
    }
}

} // namespace vv::tool
