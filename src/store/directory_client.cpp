/*
 * Talks to the session directory over HTTP: each public call builds a form of fields, sends it
 * through Call, and reads the tab-split records of the reply. Call is the one path to the service;
 * it stores the HTTP status and, on failure, a reason in error_, so LastError and LastStatus
 * describe the latest call. A host announces to get a HostedSession whose membership signs Refresh
 * and Withdraw; a player joins to get a Membership that signs Peers and Relay. Records of an
 * unexpected shape are skipped, and a required record that never appears fails the call.
 */
#include "store/directory_client.h"

#include <cstdlib>

namespace vv {

namespace {

Form MemberForm(const Membership& m) {
    // The fields that name one member of one session; each call made on behalf of a membership
    // starts with them.
    return {{"id", m.sessionId}, {"member", m.member}, {"secret", m.secret}};
}

} // namespace

DirectoryClient::DirectoryClient(std::string baseUrl, HttpLimits limits)
    : baseUrl_(std::move(baseUrl)), http_(limits) {
    // Trailing slashes are trimmed so the base and a path that starts with one join without a
    // doubled slash.
    while (!baseUrl_.empty() && baseUrl_.back() == '/')
        baseUrl_.pop_back();
}

std::optional<std::vector<std::vector<std::string>>> DirectoryClient::Call(const char* path,
                                                                           const Form* form) {
    // With a form the call is a POST of the percent-encoded body; without one it is a plain GET.
    const HttpResult r = form ? http_.Post(baseUrl_ + path, FormBody(*form)) : http_.Get(baseUrl_ + path);
    // Stored before the ok check so a failed call still reports its status, which Refresh reads to
    // tell Gone from Failed.
    lastStatus_ = r.status;
    if (!r.ok) {
        error_ = r.error;
        return std::nullopt;
    }
    // A body not led by the OK line fails the call even when the HTTP exchange succeeded.
    auto records = ParseDirectoryReply(r.body);
    if (!records) error_ = "not a directory reply";
    return records;
}

std::optional<std::vector<DirectorySession>> DirectoryClient::List() {
    const auto records = Call(kDirectoryListPath, nullptr);
    if (!records) return std::nullopt;
    std::vector<DirectorySession> sessions;
    for (const auto& fields : *records) {
        // Records of kinds we do not know are left for newer clients.
        if (fields.empty() || fields[0] != "session") continue;
        // A session record that fails its checks is dropped on its own; the rest of the listing is
        // kept.
        if (auto s = ParseSessionRecord(fields)) sessions.push_back(std::move(*s));
    }
    return sessions;
}

std::optional<HostedSession> DirectoryClient::Announce(const Announcement& a) {
    Form form{{"name", a.name},
              {"players", std::to_string(a.players)},
              {"max", std::to_string(a.maxPlayers)},
              {"state", a.playing ? "playing" : "open"},
              {"port", std::to_string(a.port)},
              {"discovery", std::to_string(a.discoveryPort)}};
    // The instance field is sent only when set.
    if (!a.instance.empty()) form.emplace_back("instance", a.instance);
    const auto records = Call(kDirectoryAnnouncePath, &form);
    if (!records) return std::nullopt;
    // The first hosted record of four fields gives the session id, secret and refresh interval;
    // the member is always kHostMember, and a non-numeric interval reads as 0.
    for (const auto& f : *records)
        if (f.size() == 4 && f[0] == "hosted")
            return HostedSession{{f[1], kHostMember, f[2]}, std::atoi(f[3].c_str())};
    error_ = "no session in the reply";
    return std::nullopt;
}

DirectoryClient::Refreshed DirectoryClient::Refresh(const HostedSession& s, int players, bool playing) {
    Form form = MemberForm(s.host);
    form.emplace_back("players", std::to_string(players));
    form.emplace_back("state", playing ? "playing" : "open");
    if (Call(kDirectoryRefreshPath, &form)) return Refreshed::Ok;
    // A secret the service no longer knows (a new deployment with a new server
    // secret) is as good as gone: only announcing again gets the host listed.
    return lastStatus_ == 404 || lastStatus_ == 403 ? Refreshed::Gone : Refreshed::Failed;
}

bool DirectoryClient::Withdraw(const HostedSession& s) {
    const Form form = MemberForm(s.host);
    // Success means only that the service answered with an OK reply.
    return Call(kDirectoryWithdrawPath, &form).has_value();
}

std::optional<std::vector<DirectoryPeer>>
DirectoryClient::ReadPeers(const std::vector<std::vector<std::string>>& records) {
    std::vector<DirectoryPeer> peers;
    for (const auto& f : records) {
        // Only peer records of four fields count; one whose name fails to decode fails the whole
        // read.
        if (f.size() != 4 || f[0] != "peer") continue;
        auto name = PercentDecode(f[2]);
        if (!name) {
            error_ = "a malformed peer in the reply";
            return std::nullopt;
        }
        // The member and candidates are taken as sent; only the name is percent-decoded.
        peers.push_back({f[1], std::move(*name), f[3]});
    }
    return peers;
}

std::optional<Membership> DirectoryClient::Join(const std::string& sessionId, const std::string& player,
                                                const std::string& candidates,
                                                std::vector<DirectoryPeer>& peers) {
    const Form form{{"id", sessionId}, {"player", player}, {"candidates", candidates}};
    const auto records = Call(kDirectoryJoinPath, &form);
    if (!records) return std::nullopt;
    // Peers are read before the membership is found, but the caller's vector is replaced only when
    // both succeed.
    auto others = ReadPeers(*records);
    if (!others) return std::nullopt;
    for (const auto& f : *records)
        if (f.size() == 3 && f[0] == "member") {
            peers = std::move(*others);
            return Membership{sessionId, f[1], f[2]};
        }
    error_ = "no membership in the reply";
    return std::nullopt;
}

std::optional<std::vector<DirectoryPeer>> DirectoryClient::Peers(const Membership& m,
                                                                 const std::string& player,
                                                                 const std::string& candidates,
                                                                 const std::vector<Offer>& offers) {
    Form form = MemberForm(m);
    form.emplace_back("player", player);
    form.emplace_back("candidates", candidates);
    for (const auto& [to, description] : offers)
        form.emplace_back("offer", to + " " + description);
    const auto records = Call(kDirectoryPeersPath, &form);
    if (!records) return std::nullopt;
    return ReadPeers(*records);
}

std::optional<RelayCredentials> DirectoryClient::Relay(const Membership& m) {
    const Form form = MemberForm(m);
    const auto records = Call(kDirectoryRelayPath, &form);
    if (!records) return std::nullopt;
    std::optional<RelayCredentials> out;
    for (const auto& f : *records) {
        // A later relay record replaces an earlier one along with its uris; uri records count only
        // after a relay record has been seen.
        if (f.size() == 4 && f[0] == "relay") out = RelayCredentials{f[1], f[2], std::atoi(f[3].c_str()), {}};
        if (f.size() == 2 && f[0] == "uri" && out) out->uris.push_back(f[1]);
    }
    // Without a relay record the call fails even though the service answered.
    if (!out) error_ = "no credentials in the reply";
    return out;
}

} // namespace vv
