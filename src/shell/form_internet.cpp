// Internet play: the game list's rows from our service's directory, joining
// one of them, and keeping a hosted session listed there.

#include <chrono>

#include "shell/form.h"
#include "store/directory_client.h"

namespace vv {

namespace {
// The game list waits for the service at most this long: a service that is
// down costs one short wait, not a frozen list.
constexpr HttpLimits kListingLimits{
    .connect = std::chrono::milliseconds(3000), .total = std::chrono::milliseconds(5000), .maxBody = 1 << 20};
// An announcer's withdrawal, at the session's end or the program's, is
// bounded the same way.
constexpr HttpLimits kAnnounceLimits{.connect = std::chrono::milliseconds(3000),
                                     .total = std::chrono::milliseconds(5000),
                                     .maxBody = 64 * 1024};
constexpr int kWaitStepMs = 10;
} // namespace

std::string TForm1::InternetService() const {
    return Internet.service.empty() ? DefaultScoreServerUrl() : Internet.service;
}

std::future<TForm1::InternetListing> TForm1::AskInternet() const {
    return std::async(std::launch::async, [url = InternetService()]() -> InternetListing {
        DirectoryClient client(url, kListingLimits);
        return client.List();
    });
}

void TForm1::TakeInternetListing(std::future<InternetListing>& asked) {
    while (asked.wait_for(std::chrono::milliseconds(kWaitStepMs)) != std::future_status::ready)
        WaitPass();
    InternetListing rows = asked.get();
    if (!rows) {
        lobby.InternetUnavailable = true;
        return;
    }
    // A game announced from this network is also found on it, where joining
    // is direct: it is shown once, as a LAN game.
    const int lan = LanSessionCount();
    for (DirectorySession& d : *rows) {
        const auto instance = ParseInstance(d.instance);
        bool onLan = false;
        for (int i = 0; i < lan && instance; ++i)
            onLan = onLan || DXPlay1->SessionNames()[std::size_t(i)].Instance == *instance;
        if (!onLan) internetSessions_.push_back(std::move(d));
    }
}

bool TForm1::JoinInternetSession(const DirectorySession& row) {
    const std::optional<uint32_t> address = ResolveIpv4(row.address);
    const auto instance = ParseInstance(row.instance);
    std::optional<TDXPlaySession> found;
    if (address) {
        for (const TDXPlaySession& s : DXPlay1->AskHost(*address, row.discoveryPort))
            if (instance ? s.Instance == *instance : s.Name == row.name) found = s;
    }
    if (!found)
        throw EDXPlayError("Session " + row.name + " does not answer: its host has gone",
                           JoinFailure::NoAnswer);
    // The listing may be a refresh behind the host.
    if (found->InPlay || found->Full()) {
        lobby.Hint = found->InPlay ? kHintInPlay : kHintFull;
        return false;
    }
    DXPlay1->JoinSession(*found, Settings.NetPlayerName.Str());
    return true;
}

void TForm1::RetireAnnouncer() {
    if (!announcer_) return;
    // Its withdrawal is one request to the service: it runs aside, so
    // leaving a session never waits for the service.
    retiring_.push_back(std::async(std::launch::async, [a = std::move(announcer_)]() mutable { a.reset(); }));
}

void TForm1::KeepListed() {
    std::erase_if(retiring_, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    const bool hosting = Internet.announce && DXPlay1->IsOpen() && DXPlay1->IsHost();
    // A session closed and another opened since the last pass is a new entry.
    if (!hosting || DXPlay1->OpenSessionInstance() != announcedInstance_) RetireAnnouncer();
    if (!hosting) return;
    if (!announcer_) {
        const Announcement session{.name = DXPlay1->OpenSessionName(),
                                   .players = DXPlay1->Players().Count(),
                                   .maxPlayers = DXPlay1->MaxPlayers > 0 ? DXPlay1->MaxPlayers
                                                                         : int(kMaxSessionPlayers),
                                   .playing = DXPlay1->InPlay(),
                                   .port = DXPlay1->SessionPort(),
                                   .discoveryPort = DXPlay1->DiscoveryPort,
                                   .instance = InstanceText(DXPlay1->OpenSessionInstance())};
        announcer_ = std::make_unique<SessionAnnouncer>(
            InternetService(), session, [](SessionAnnouncer::Event, const std::string&) {}, kAnnounceLimits);
        announcedInstance_ = DXPlay1->OpenSessionInstance();
    }
    announcer_->SetPlayers(DXPlay1->Players().Count(), DXPlay1->InPlay());
}

} // namespace vv
