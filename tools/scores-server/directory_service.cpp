/*
 * Turns directory requests into replies. Handle charges the client's address against one of two
 * per-address limits, parses the form body and hands it to one handler per path; each handler
 * checks its fields before calling the SessionDirectory store. Replies are either "OK" followed by
 * one tab-separated record per line, or "ERROR|why|" with an HTTP status. Announce gives the host
 * a secret and Join gives each player one; Speaker checks the id, member and secret on every later
 * change. A member's connection descriptions are stored as one text in the Offers layout, and each
 * peer listing picks out the description meant for the player asking.
 */
#include "directory_service.h"

#include <algorithm>
#include <charconv>

#include "net/net_discovery.h"
#include "net/net_packets.h"

namespace vv {

namespace {

// Each process clears out expired entries at most this often.
constexpr int64_t kForgetEvery = 10;

// The status becomes the HTTP code and the reason sits between bars, so Error(404, "gone") gives
// the body "ERROR|gone|".
DirectoryReply Error(int status, const std::string& why) {
    DirectoryReply r;
    r.status = status;
    r.body = "ERROR|" + why + "|";
    return r;
}

// The status stays 200 and the records follow the "OK" line, so Ok() with no records gives just
// "OK\n".
DirectoryReply Ok(std::string records = {}) {
    DirectoryReply r;
    r.body = "OK\n" + records;
    return r;
}

// At most 9 characters are taken, so the value fits an int before the range check. from_chars must
// consume the whole text: "12a" leaves "a" unread and is refused. A leading "-" parses but always
// falls below the minimums used here. For the port field, "65536" exceeds 65535 and gives nullopt,
// the same as an absent field.
std::optional<int> Number(const std::optional<std::string>& text, int min, int max) {
    if (!text || text->empty() || text->size() > 9) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// Any bytes a player may type in any code page, but no control characters:
// nothing that could break a line wherever the name is shown.
bool GoodName(const std::optional<std::string>& name) {
    // The length limit counts bytes, not characters.
    if (!name || name->empty() || name->size() > kMaxDirectoryName) return false;
    for (const char ch : *name) {
        // The byte is compared unsigned so that every byte from 0x80 up passes; only 0x00–0x1F and
        // 0x7F are refused.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Only printable ASCII 0x20–0x7E is allowed, so no tab or newline can split the tab-separated peer
// lines or the newline-separated Offers row. A char at or above 0x80 fails one of the two tests
// whether char is signed or not. Empty text passes, which is what Join and Peers use when the
// field is missing.
bool GoodCandidates(const std::optional<std::string>& text) {
    if (!text || text->size() > kMaxCandidates) return false;
    for (const char c : *text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Exactly `digits` characters, each 0–9 or a–f; uppercase hex is refused.
bool Hex(const std::string& text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A missing state or any word other than these two gives nullopt, which callers turn into "bad
// session".
std::optional<bool> Playing(const std::optional<std::string>& state) {
    if (state == "open") return false;
    if (state == "playing") return true;
    return std::nullopt;
}

// Either kHostMember or exactly 8 lowercase hex digits.
bool GoodMember(const std::string& member) {
    return member == kHostMember || Hex(member, 8);
}

// What a member offers, as its row keeps it: the description for everyone on
// the first line, then one line "MEMBER DESCRIPTION" per player it offered a
// link of its own. A description holds no line break, so none can forge a line.
struct Offers {
    std::string everyone;
    // Kept in order of arrival: Peers appends each new offer at the end and trims from the front.
    std::vector<std::pair<std::string, std::string>> to;
};

// Splits on '\n'. The loop runs while start <= size, so text without a trailing newline still
// yields its last line. Empty text gives an empty everyone and no entries. Each line after the
// first is split at its first space, and lines without a space are dropped. For example,
// "abc\n0123abcd x y" gives everyone "abc" and to = {("0123abcd", "x y")}.
Offers ReadOffers(const std::string& stored) {
    Offers o;
    std::size_t start = 0;
    for (bool first = true; start <= stored.size(); first = false) {
        std::size_t end = stored.find('\n', start);
        if (end == std::string::npos) end = stored.size();
        const std::string line = stored.substr(start, end - start);
        start = end + 1;
        if (first) {
            o.everyone = line;
            continue;
        }
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) o.to.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    return o;
}

// The inverse of ReadOffers: everyone on the first line, then "\nMEMBER DESCRIPTION" for each
// entry.
std::string StoredOffers(const Offers& o) {
    std::string s = o.everyone;
    for (const auto& [member, description] : o.to)
        s += "\n" + member + " " + description;
    return s;
}

// What `o` offers the member `to`: its own description when there is one.
const std::string& OfferFor(const Offers& o, const std::string& to) {
    // Peers keeps at most one entry per member. If the asker has no entry, the description for
    // everyone is returned.
    for (const auto& [member, description] : o.to)
        if (member == to) return description;
    return o.everyone;
}

} // namespace

// keys_ is built from serverSecret and both issues and checks member secrets. The two limiters
// carry labels for their log lines and their per-minute rates, where 0 means no limit.
DirectoryService::DirectoryService(DirectoryOptions options, std::unique_ptr<SessionDirectory> store,
                                   const std::string& serverSecret, std::optional<std::string> turnSecret)
    : options_(std::move(options)), store_(std::move(store)), keys_(serverSecret),
      turnSecret_(std::move(turnSecret)), changeLimit_("directory changes", options_.changesPerMinute),
      listLimit_("session lists", options_.listsPerMinute) {}

std::vector<std::string> DirectoryService::Describe() const {
    // A rate of 0 is shown as "unlimited".
    auto limit = [](const RateLimiter& l) {
        return (l.PerMinute() > 0 ? std::to_string(l.PerMinute()) : std::string("unlimited")) + " " +
               l.What();
    };
    std::vector<std::string> lines{
        "directory: entries live " + std::to_string(options_.sessionTtl) + " s without a refresh, " +
            std::to_string(options_.perAddress) + " per address, " + std::to_string(options_.maxSessions) +
            " in all; " + std::to_string(options_.rows) + " to a listing",
        "directory limits per address and minute: " + limit(changeLimit_) + ", " + limit(listLimit_),
    };
    if (turnSecret_) {
        std::string uris;
        for (const std::string& u : options_.turnUris)
            uris += " " + u;
        lines.push_back("relay: credentials good for " + std::to_string(options_.turnTtl) + " s, for" + uris);
    } else {
        lines.push_back("relay: none offered");
    }
    return lines;
}

DirectoryReply DirectoryService::Handle(std::string_view path, std::string_view body, const std::string& host,
                                        int64_t now, double steady) {
    const bool list = path == kDirectoryListPath;
    // Listings and all other requests draw on separate limits, each keyed by AddressKey(host).
    RateLimiter::Verdict verdict = (list ? listLimit_ : changeLimit_).Take(AddressKey(host), steady);
    if (!verdict.allowed) {
        // A refused request runs no handler; it gets the limiter's retry delay and log lines.
        DirectoryReply r = Error(429, "busy");
        r.retryAfter = verdict.retryAfter;
        r.logLines = std::move(verdict.logLines);
        return r;
    }
    DirectoryReply reply;
    // The form is parsed for every path, but List ignores it, so a listing works without any body.
    const std::optional<Form> form = ParseForm(body);
    if (list)
        reply = List(now);
    else if (!form)
        reply = Error(400, "bad form");
    else if (path == kDirectoryAnnouncePath)
        reply = Announce(*form, host, now);
    else if (path == kDirectoryRefreshPath)
        reply = Refresh(*form, now);
    else if (path == kDirectoryWithdrawPath)
        reply = Withdraw(*form);
    else if (path == kDirectoryJoinPath)
        reply = Join(*form, now);
    else if (path == kDirectoryPeersPath)
        reply = Peers(*form, now);
    else if (path == kDirectoryRelayPath)
        reply = Relay(*form, now);
    else
        reply = Error(404, "unknown request");
    // The limiter's log lines go before the handler's own.
    reply.logLines.insert(reply.logLines.begin(), verdict.logLines.begin(), verdict.logLines.end());
    // Listings never trigger the cleanup; List already shows only rows still live at `now`.
    if (!list) ForgetExpired(now, reply);
    return reply;
}

void DirectoryService::ForgetExpired(int64_t now, DirectoryReply& reply) {
    int64_t last = lastForget_.load();
    // Only the thread whose compare_exchange swaps in `now` does the cleanup for a round. With
    // last = 100, now = 105 returns early; at now = 110 exactly one thread moves it to 110 and
    // runs the cleanup. lastForget_ starts at 0, so the first non-list request runs it.
    if (now - last < kForgetEvery || !lastForget_.compare_exchange_strong(last, now)) return;
    try {
        store_->ForgetExpired(now);
    } catch (const std::exception& e) {
        // Expired rows are never listed anyway; they wait for the next round.
        reply.logLines.push_back(std::string("error: forgetting expired sessions: ") + e.what());
    }
}

DirectoryReply DirectoryService::List(int64_t now) {
    std::string records;
    // The store returns at most options_.rows sessions that are live at `now`, each written by
    // SessionLine.
    for (const DirectorySession& s : store_->List(now, options_.rows))
        records += SessionLine(s);
    return Ok(std::move(records));
}

DirectoryReply DirectoryService::Announce(const Form& form, const std::string& host, int64_t now) {
    DirectoryEntry e;
    DirectorySession& s = e.session;
    const auto name = FormValue(form, "name");
    const auto max = Number(FormValue(form, "max"), 2, int(kMaxSessionPlayers));
    const auto playing = Playing(FormValue(form, "state"));
    const auto port = Number(FormValue(form, "port"), 1, 65535);
    // A missing discovery field means the default port. A field that is present but out of 1–65535
    // gives nullopt and is refused below.
    const auto discovery = FormValue(form, "discovery") ? Number(FormValue(form, "discovery"), 1, 65535)
                                                        : std::optional<int>(kDefaultDiscoveryPort);
    const std::string instance = FormValue(form, "instance").value_or("");
    // The instance may be left out; if given, it must be 32 lowercase hex digits.
    if (!GoodName(name) || !max || !playing || !port || !discovery ||
        (!instance.empty() && !Hex(instance, 32)))
        return Error(400, "bad session");
    // Checked only after max is known, because players must lie in 1..max: with max = 4, players =
    // 5 is refused.
    const auto players = Number(FormValue(form, "players"), 1, *max);
    if (!players) return Error(400, "bad session");
    s.id = DirectoryKeys::NewId();
    s.name = *name;
    s.players = *players;
    s.maxPlayers = *max;
    s.playing = *playing;
    s.address = host;
    s.port = uint16_t(*port);
    s.discoveryPort = uint16_t(*discovery);
    s.instance = instance;
    // The per-address limit counts this key rather than the raw address string.
    e.owner = AddressKey(host);
    e.announced = now;
    e.expires = now + options_.sessionTtl;
    // The store checks both limits against rows live at `now`, so expired rows never count toward
    // them.
    switch (store_->Announce(e, now, options_.perAddress, options_.maxSessions)) {
    case SessionDirectory::Announced::Ok:
        break;
    case SessionDirectory::Announced::AddressFull:
        return Error(429, "too many sessions from this address");
    case SessionDirectory::Announced::DirectoryFull:
        return Error(503, "directory full");
    }
    // A third of the lifetime leaves room for two lost refreshes.
    const int refreshEvery = std::max(1, options_.sessionTtl / 3);
    // The host's secret is issued for the member kHostMember. Refresh and Withdraw accept only
    // that member.
    return Ok("hosted\t" + s.id + "\t" + keys_.Secret(s.id, kHostMember) + "\t" +
              std::to_string(refreshEvery) + "\n");
}

// Only the secret is checked here, not the store, so a withdrawn or expired session still passes.
// Each caller asks the store afterwards.
std::optional<std::pair<std::string, std::string>> DirectoryService::Speaker(const Form& form) const {
    const std::string id = FormValue(form, "id").value_or("");
    const std::string member = FormValue(form, "member").value_or("");
    if (!Hex(id, 16) || !GoodMember(member) ||
        !keys_.Check(id, member, FormValue(form, "secret").value_or("")))
        return std::nullopt;
    return std::pair(id, member);
}

DirectoryReply DirectoryService::Refresh(const Form& form, int64_t now) {
    const auto speaker = Speaker(form);
    // Only the host may refresh; a player's secret gets 403.
    if (!speaker || speaker->second != kHostMember) return Error(403, "bad secret");
    // Bounded only by the global maximum here. The store refuses a count above the session's own
    // maxPlayers, and that surfaces as "bad session" below.
    const auto players = Number(FormValue(form, "players"), 1, int(kMaxSessionPlayers));
    const auto playing = Playing(FormValue(form, "state"));
    if (!players || !playing) return Error(400, "bad session");
    if (store_->Refresh(speaker->first, *players, *playing, now, now + options_.sessionTtl)) return Ok();
    // The update failed but the session is still live, so the values were refused rather than the
    // session being gone.
    if (store_->Find(speaker->first, now)) return Error(400, "bad session");
    return Error(404, "gone");
}

DirectoryReply DirectoryService::Withdraw(const Form& form) {
    const auto speaker = Speaker(form);
    if (!speaker || speaker->second != kHostMember) return Error(403, "bad secret");
    // Replies OK even when nothing was there to remove.
    store_->Withdraw(speaker->first);
    return Ok();
}

std::string DirectoryService::PeerLines(const std::string& id, const std::string& except, int64_t now) {
    std::string lines;
    // Each member except `except`, one "peer" line apiece. Names are percent-encoded, and
    // candidates, being printable ASCII, hold no tab or newline. The candidates are replaced by
    // whatever the member offered `except` in particular, if anything.
    for (const DirectoryMember& m : store_->Members(id, now))
        if (m.member != except)
            lines += "peer\t" + m.member + "\t" + PercentEncode(m.name) + "\t" +
                     OfferFor(ReadOffers(m.candidates), except) + "\n";
    return lines;
}

DirectoryReply DirectoryService::Join(const Form& form, int64_t now) {
    const std::string id = FormValue(form, "id").value_or("");
    const auto player = FormValue(form, "player");
    const auto candidates = FormValue(form, "candidates").value_or("");
    // Unlike the other changes this takes no secret: anyone who knows the 16-digit id may join.
    if (!Hex(id, 16) || !GoodName(player) || !GoodCandidates(candidates)) return Error(400, "bad player");
    const auto session = store_->Find(id, now);
    if (!session) return Error(404, "gone");
    // A fresh member id whose row starts with just the description for everyone.
    const DirectoryMember m{DirectoryKeys::NewMember(), *player, candidates};
    // The session's own maxPlayers is the cap. Full means the other live members have already
    // reached it; Gone means the session expired or was withdrawn after the Find.
    switch (store_->PutMember(id, m, now, now + options_.sessionTtl, session->maxPlayers)) {
    case SessionDirectory::Joined::Ok:
        break;
    case SessionDirectory::Joined::Full:
        return Error(403, "session full");
    case SessionDirectory::Joined::Gone:
        return Error(404, "gone");
    }
    // The new member's id and secret come first, then the peers already there, excluding the
    // member itself.
    return Ok("member\t" + m.member + "\t" + keys_.Secret(id, m.member) + "\n" +
              PeerLines(id, m.member, now));
}

DirectoryReply DirectoryService::Peers(const Form& form, int64_t now) {
    const auto speaker = Speaker(form);
    // Any member with a valid secret, the host included, may call this.
    if (!speaker) return Error(403, "bad secret");
    const auto player = FormValue(form, "player");
    const auto candidates = FormValue(form, "candidates").value_or("");
    if (!GoodName(player) || !GoodCandidates(candidates)) return Error(400, "bad player");
    const auto& [id, member] = *speaker;
    // Descriptions for one player each ("offer=MEMBER DESCRIPTION"): a link
    // of its own per pair of players needs its own credentials and ports.
    std::vector<std::pair<std::string, std::string>> offered;
    for (const auto& [key, value] : form) {
        if (key != "offer") continue;
        const std::size_t space = value.find(' ');
        // A value without a space, or more offers than kMaxSessionPlayers, refuses the whole
        // request.
        if (space == std::string::npos || offered.size() >= kMaxSessionPlayers)
            return Error(400, "bad offer");
        std::string to = value.substr(0, space), description = value.substr(space + 1);
        // The target must look like a member, must not be the speaker and must carry printable
        // candidates.
        if (!GoodMember(to) || to == member || !GoodCandidates(description)) return Error(400, "bad offer");
        offered.emplace_back(std::move(to), std::move(description));
    }
    const auto session = store_->Find(id, now);
    if (!session) return Error(404, "gone");
    // Read once and used both to find the speaker's old row and to prune the offers.
    const std::vector<DirectoryMember> members = store_->Members(id, now);
    Offers offers;
    for (const DirectoryMember& m : members)
        if (m.member == member) offers = ReadOffers(m.candidates);
    // The description for everyone is always replaced. Per-member offers not named in this request
    // are kept from the old row.
    offers.everyone = candidates;
    for (auto& [to, description] : offered) {
        // A repeated target replaces its older entry and moves to the end, so each member keeps
        // one entry and the newest stay last.
        std::erase_if(offers.to, [&](const auto& o) { return o.first == to; });
        offers.to.emplace_back(std::move(to), std::move(description));
    }
    // Only players still there are worth an offer: the row stays bounded by the session's size.
    std::erase_if(offers.to, [&](const auto& o) {
        // kHostMember is kept even though the host may have no member row of its own.
        return o.first != kHostMember &&
               std::none_of(members.begin(), members.end(), [&](auto& m) { return m.member == o.first; });
    });
    if (offers.to.size() > std::size_t(session->maxPlayers))
        offers.to.erase(offers.to.begin(), offers.to.end() - session->maxPlayers);
    // Writes the row under the same member id, replacing its name and offers and pushing its
    // expiry to now + sessionTtl.
    switch (store_->PutMember(id, {member, *player, StoredOffers(offers)}, now, now + options_.sessionTtl,
                              session->maxPlayers)) {
    case SessionDirectory::Joined::Ok:
        break;
    case SessionDirectory::Joined::Full:
        return Error(403, "session full");
    case SessionDirectory::Joined::Gone:
        return Error(404, "gone");
    }
    // The reply is the current peers, as in Join, without the member's own line.
    return Ok(PeerLines(id, member, now));
}

DirectoryReply DirectoryService::Relay(const Form& form, int64_t now) {
    const auto speaker = Speaker(form);
    if (!speaker) return Error(403, "bad secret");
    // The secret is checked first, so only members learn whether a relay is offered.
    if (!turnSecret_) return Error(404, "no relay");
    if (!store_->Find(speaker->first, now)) return Error(404, "gone");
    // The username names the session and member as "ID.MEMBER", and the credentials expire turnTtl
    // seconds from now.
    const TurnCredentials c =
        MakeTurnCredentials(*turnSecret_, now + options_.turnTtl, speaker->first + "." + speaker->second);
    std::string records =
        "relay\t" + c.username + "\t" + c.password + "\t" + std::to_string(options_.turnTtl) + "\n";
    // One "uri" line per configured relay address, in the given order. None are sent if none were
    // configured.
    for (const std::string& uri : options_.turnUris)
        records += "uri\t" + uri + "\n";
    return Ok(std::move(records));
}

} // namespace vv
