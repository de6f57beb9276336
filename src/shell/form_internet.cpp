// Internet play: the game list's rows from our service's directory, joining
// one of them over links to its players, and keeping a hosted session listed
// there with its links to whoever joins.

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
// The links' own requests (an offer, the relay's credentials) are small and
// made again soon when one fails.
constexpr HttpLimits kLinkLimits{.connect = std::chrono::milliseconds(3000),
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
    // A game announced from this network is also found on it: it is shown
    // once, as a LAN game, and its entry kept for joining it.
    const int lan = LanSessionCount();
    for (DirectorySession& d : *rows) {
        const auto instance = ParseInstance(d.instance);
        bool onLan = false;
        for (int i = 0; i < lan && instance; ++i)
            onLan = onLan || DXPlay1->SessionNames()[std::size_t(i)].Instance == *instance;
        (onLan ? lanTwins_ : internetSessions_).push_back(std::move(d));
    }
}

bool TForm1::JoinLanSession(int row) {
    const NetGuid instance = DXPlay1->SessionNames()[std::size_t(row)].Instance;
    // An announced game's players link to each other through the directory:
    // one on its host's LAN links to them too, since those who came from
    // elsewhere are reachable only over links.
    for (const DirectorySession& twin : lanTwins_) {
        if (ParseInstance(twin.instance) != instance) continue;
        RetireLinks();
        if (const std::optional<bool> linked = JoinOverLinks(twin)) return *linked;
        break;
    }
    DXPlay1->JoinSession(std::size_t(row), Settings.NetPlayerName.Str());
    return true;
}

std::shared_ptr<InternetLinks> TForm1::NewLinks() const {
    return std::make_shared<InternetLinks>(InternetLinks::Options{.service = InternetService(),
                                                                  .player = Settings.NetPlayerName.Str(),
                                                                  .localAddresses = config_.linkAddresses,
                                                                  .limits = kLinkLimits,
                                                                  .log = {}});
}

std::optional<bool> TForm1::JoinOverLinks(const DirectorySession& row) {
    struct Outcome {
        bool linking = false;
        std::optional<uint16_t> port;
    };
    auto links = NewLinks();
    auto outcome = std::make_shared<Outcome>();
    // Linking takes seconds: it runs aside while the window is answered.
    std::future<void> linking = std::async(std::launch::async, [links, row, outcome] {
        outcome->linking = links->Join(row);
        if (outcome->linking) outcome->port = links->WaitForHost();
    });
    while (linking.wait_for(std::chrono::milliseconds(kWaitStepMs)) != std::future_status::ready) {
        if (WaitPass()) {
            // Given up: the links go as soon as a request of theirs is through.
            links->Cancel();
            retiring_.push_back(std::move(linking));
            return false;
        }
    }
    linking.get();
    if (!outcome->linking) return std::nullopt;
    if (!outcome->port)
        throw EDXPlayError("Session " + row.name + " does not answer: no path to its host",
                           JoinFailure::NoAnswer);
    // The host is dialled at the loopback port its link stands at.
    TDXPlaySession session;
    session.Name = row.name;
    session.Instance = ParseInstance(row.instance).value_or(NetGuid{});
    session.HostIpv4 = ResolveIpv4("127.0.0.1").value_or(0);
    session.HostPort = *outcome->port;
    session.Players = row.players;
    session.MaxPlayers = row.maxPlayers;
    // The session takes its routes when it opens; the transport's own field
    // must not carry them over to the next session, LAN or not.
    DXPlay1->Routes = links->Mesh();
    try {
        DXPlay1->JoinSession(session, Settings.NetPlayerName.Str());
    } catch (...) {
        DXPlay1->Routes.reset();
        throw;
    }
    DXPlay1->Routes.reset();
    links_ = std::move(links);
    linksJoined_ = true;
    linksInstance_ = session.Instance;
    return true;
}

bool TForm1::JoinInternetSession(const DirectorySession& row) {
    RetireLinks();
    if (const std::optional<bool> linked = JoinOverLinks(row)) return *linked;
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

void TForm1::ToggleAnnounce() {
    Internet.announce = !Internet.announce;
    // Settings a test gave its game are not the player's file.
    if (!config_.internet) SaveInternetSettings(SettingsFolder, Internet);
}

void TForm1::RetireAnnouncer() {
    if (!announcer_) return;
    // Its withdrawal is one request to the service: it runs aside, so
    // leaving a session never waits for the service.
    retiring_.push_back(std::async(std::launch::async, [a = std::move(announcer_)]() mutable { a.reset(); }));
}

void TForm1::RetireLinks() {
    if (!links_) return;
    // The mesh stops at once unless a request of its own is under way; a
    // session closing may hold it a moment longer.
    retiring_.push_back(std::async(std::launch::async, [l = std::move(links_)]() mutable { l.reset(); }));
    linksJoined_ = false;
}

void TForm1::KeepListed() {
    std::erase_if(retiring_, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (links_ && (!DXPlay1->IsOpen() || DXPlay1->OpenSessionInstance() != linksInstance_)) RetireLinks();
    // A joiner who took over a linked session plays on with everyone there,
    // unlisted: newcomers could not link to the others through a new entry.
    const bool hosting = Internet.announce && DXPlay1->IsOpen() && DXPlay1->IsHost() && !linksJoined_;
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
    if (links_) links_->SetHosted(announcer_->Hosted());
}

void TForm1::OpenHostedSession() {
    RetireLinks();
    // An announced session's players link to each other through the
    // directory: its host's links are ready before the session opens.
    std::shared_ptr<InternetLinks> links;
    if (Internet.announce) {
        links = NewLinks();
        links->Host();
        DXPlay1->Routes = links->Mesh();
    }
    try {
        DXPlay1->OpenSession(true, Settings.SessionName.Str(), Settings.NetPlayerName.Str());
    } catch (...) {
        DXPlay1->Routes.reset();
        throw;
    }
    DXPlay1->Routes.reset();
    if (!links) return;
    links_ = std::move(links);
    linksInstance_ = DXPlay1->OpenSessionInstance();
}

} // namespace vv
