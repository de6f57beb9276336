#include "net/ice_mesh.h"

#include <chrono>
#include <cstdlib>

namespace vv {

namespace {

// While a link waits for the other side the directory is asked twice a
// second: two players behind one address stay within what the service lets
// one address ask. Once every link is up, only often enough to stay listed
// as a member, and to hear of players who join, who wait for their links to us.
constexpr auto kBusyEvery = std::chrono::milliseconds(500);
constexpr auto kIdleEvery = std::chrono::seconds(2);
// Offers in one request, in bytes before encoding: the service takes request
// bodies of 4 KB; what does not fit goes with the next.
constexpr std::size_t kOfferBudget = 2000;
// Tries of one pair: the first, then the relay alone; one more when the other
// side began anew after both had settled.
constexpr int kMaxAttempts = 3;

} // namespace

IceMesh::IceMesh(std::string self, Servers servers, Exchange exchange, std::chrono::milliseconds answerWithin)
    : self_(std::move(self)), serversFrom_(std::move(servers)), exchange_(std::move(exchange)),
      answerWithin_(answerWithin) {
    thread_ = std::thread([this] { Run(); });
}

IceMesh::~IceMesh() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

uint32_t IceMesh::Tag(const std::string& member) {
    if (member.size() != 8 || member.find_first_not_of("0123456789abcdef") != std::string::npos) return 0;
    return uint32_t(std::strtoul(member.c_str(), nullptr, 16));
}

void IceMesh::Listening(uint16_t port) {
    std::lock_guard lock(mutex_);
    localPort_ = port;
    for (auto& [member, pair] : pairs_)
        pair.link->SetLocalPort(port);
}

std::optional<uint16_t> IceMesh::PortOf(uint32_t tag) {
    std::lock_guard lock(mutex_);
    for (auto& [member, pair] : pairs_)
        if (Tag(member) == tag) return pair.link->ShimPort();
    return std::nullopt;
}

std::optional<uint32_t> IceMesh::TagOf(uint16_t port) {
    std::lock_guard lock(mutex_);
    for (auto& [member, pair] : pairs_)
        if (pair.link->ShimPort() == port) return Tag(member);
    return std::nullopt;
}

std::vector<IceMesh::LinkReport> IceMesh::Links() const {
    std::lock_guard lock(mutex_);
    std::vector<LinkReport> out;
    for (const auto& [member, pair] : pairs_)
        out.push_back({member, pair.name, pair.link->Path(), GaveUp(pair)});
    return out;
}

bool IceMesh::GaveUp(const Pair& pair) const {
    if (pair.link->Failed()) return pair.attempts >= 2 || !servers_.turnPort;
    return pair.applied.empty() && !pair.offered.empty() &&
           std::chrono::steady_clock::now() - pair.offeredAt >= answerWithin_;
}

bool IceMesh::Settled() const {
    std::lock_guard lock(mutex_);
    if (pairs_.empty()) return false;
    for (const auto& [member, pair] : pairs_)
        if (pair.link->Path() == LinkPath::None && !GaveUp(pair)) return false;
    return true;
}

void IceMesh::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

bool IceMesh::Heard() const {
    std::lock_guard lock(mutex_);
    return !pairs_.empty();
}

void IceMesh::Restart(Pair& pair, const std::string& member) {
    retired_.push_back(std::move(pair.link));
    pair.stale = pair.applied;
    pair.applied.clear();
    pair.offered.clear();
    ++pair.attempts;
    pair.link = NewLink(member, servers_.turnPort != 0);
}

std::unique_ptr<IceLink> IceMesh::NewLink(const std::string& member, bool relayOnly) const {
    IceServers servers = servers_;
    servers.relayOnly = relayOnly;
    return std::make_unique<IceLink>(self_ < member, servers, localPort_);
}

void IceMesh::Take(const std::vector<Peer>& peers) {
    for (const Peer& p : peers) {
        if (p.member == self_) continue;
        auto [it, added] = pairs_.try_emplace(p.member);
        Pair& pair = it->second;
        pair.name = p.name;
        if (added) pair.link = NewLink(p.member, false);
        if (p.description.empty() || p.description == pair.applied || p.description == pair.stale) continue;
        if (!pair.applied.empty()) {
            // The other side began anew, so its earlier agent is gone: so must ours be.
            if (pair.attempts >= kMaxAttempts) continue;
            Restart(pair, p.member);
        }
        if (pair.link->SetRemoteDescription(p.description))
            pair.applied = p.description;
        else
            pair.stale = p.description; // not one we can read: not again
    }
}

void IceMesh::Run() {
    std::optional<IceServers> servers;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!servers) {
            lock.unlock();
            servers = serversFrom_();
            lock.lock();
            if (servers) servers_ = *servers;
        }
        std::vector<Offer> offers;
        std::size_t budget = kOfferBudget;
        for (auto& [member, pair] : pairs_) {
            const auto description = pair.link->LocalDescription();
            if (!description || *description == pair.offered || description->size() > budget) continue;
            budget -= description->size();
            offers.push_back({member, *description});
        }
        lock.unlock();
        const auto peers = exchange_(offers);
        lock.lock();
        if (stop_) break;
        if (peers) {
            for (const Offer& o : offers)
                if (auto it = pairs_.find(o.to);
                    it != pairs_.end() && it->second.link->LocalDescription() == o.description) {
                    it->second.offered = o.description;
                    it->second.offeredAt = std::chrono::steady_clock::now();
                }
            if (servers) Take(*peers);
        }
        bool busy = !peers || !servers;
        for (auto& [member, pair] : pairs_) {
            // No pair answered: once more through the relay alone, as the other side will.
            if (pair.link->Failed() && pair.attempts < 2 && servers_.turnPort) Restart(pair, member);
            // (A link that could not even be made offers nothing, ever: asking
            // twice a second for it would use up what the service lets one
            // address change, and the host's entry with it.)
            if (pair.link->Path() == LinkPath::None && !GaveUp(pair)) busy = true;
            if (pair.offered.empty() && !pair.link->Failed()) busy = true;
        }
        // A link lets go of its relay allocation on the way out, which may take a moment.
        std::vector<std::unique_ptr<IceLink>> retired = std::move(retired_);
        retired_.clear();
        lock.unlock();
        retired.clear();
        lock.lock();
        wake_.wait_for(lock,
                       busy ? std::chrono::duration_cast<std::chrono::milliseconds>(kBusyEvery)
                            : std::chrono::duration_cast<std::chrono::milliseconds>(kIdleEvery),
                       [this] { return stop_ || woken_; });
        woken_ = false;
    }
    std::map<std::string, Pair> pairs = std::move(pairs_);
    pairs_.clear();
    lock.unlock();
}

} // namespace vv
