// The session directory of our service with the clock in the test's hand, on
// each kind of store: who may change an entry, when it goes, which addresses
// reach whom, and the limits per address.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "directory_keys.h"
#include "directory_service.h"
#include "net/net_discovery.h"
#include "session_directory.h"
#include "store/directory_wire.h"
#include "support/postgres_cluster.h"
#include "support/score_server_process.h"

namespace vv {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

enum class StoreKind { SQLite, PostgreSQL };

// Supplies the suffix gtest appends to each instantiated test name, so results read as
// ".../SQLite" and ".../PostgreSQL" instead of "/0" and "/1".
std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::SQLite ? "SQLite" : "PostgreSQL";
}

// A fixed clock origin in seconds. Every request is handed a time derived from it, so whether an
// entry lives or expires is decided by the test's arithmetic and never by the wall clock.
constexpr int64_t kStart = 1'800'000'000;
// The entry lifetime forced onto every service built by Service. Announce expects the announce
// reply to name kTtl / 3 = 20 seconds as the refresh interval.
constexpr int kTtl = 60;
// Every service built here shares this server secret, which is why a host or member secret issued
// by one service is accepted by another on the same store.
const std::string kServerSecret(40, 's');
// The relay test rebuilds its expected credentials from this same secret with MakeTurnCredentials
// and compares them byte for byte.
const std::string kTurnSecret = "north-sea-relay-secret-0123456789abcdef";
// The default source address of Call and Announce. Every default announce therefore counts against
// one address's limit, which is why the listing test raises perAddress so that four announces fit.
constexpr const char* kHost = "203.0.113.7";

// The id and secret taken from an announce reply; HostForm pairs them with kHostMember to speak as
// the entry's host.
struct Hosted {
    std::string id, secret;
};

// One database of the kind under test per test; the PostgreSQL cluster is
// shared by the suite, each test in a database of its own.
class SessionDirectoryTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    // Runs once before the first test of the parameterized suite, SQLite runs included, so both
    // store kinds share one cluster object.
    static void SetUpTestSuite() { cluster_ = new test::PostgresCluster(); }
    // Nulling the pointer after deleting it leaves nothing dangling if the suite is set up again
    // in the same process.
    static void TearDownTestSuite() {
        delete cluster_;
        cluster_ = nullptr;
    }

    void SetUp() override {
        // This static counter lives across every test in the process, so each PostgreSQL test gets
        // a database name not used before in the run. SQLite tests instead get a file inside their
        // own per-test dir_.
        static int databases = 0;
        db_ = GetParam() == StoreKind::PostgreSQL
                  ? cluster_->NewDatabase("directory" + std::to_string(++databases))
                  : dir_.Path() + "/scores.db";
    }

    // A service on this test's database; every service on it shares the entries.
    DirectoryService& Service(DirectoryOptions options = {}, bool relay = true) {
        // The lifetime and relay address are overwritten here, so a caller's options can only set
        // the limits (rows, perAddress, maxSessions, changesPerMinute).
        options.sessionTtl = kTtl;
        options.turnUris = {"turn:relay.example.org:3478"};
        // Each service opens its own directory on db_, so two services stand for two processes
        // sharing one store. The vector holds unique_ptrs, so the references handed out stay valid
        // when it grows.
        services_.push_back(std::make_unique<DirectoryService>(
            options, OpenSessionDirectory(db_), kServerSecret,
            relay ? std::optional<std::string>(kTurnSecret) : std::nullopt));
        return *services_.back();
    }

    // The last argument to Handle is a second, fractional clock; deriving it as seconds since
    // kStart keeps it in step with the whole-second now.
    DirectoryReply Call(DirectoryService& s, const char* path, const Form& form, int64_t now = kStart,
                        const std::string& from = kHost) {
        return s.Handle(path, FormBody(form), from, now, double(now - kStart));
    }

    // Returns nullopt on any refusal or unexpected reply shape, so tests can assert that an
    // announce failed without looking at statuses. Each announce offers one player, port 28461 and
    // a 32-character instance.
    std::optional<Hosted> Announce(DirectoryService& s, const std::string& name, int64_t now = kStart,
                                   const std::string& from = kHost, std::string state = "open",
                                   int maxPlayers = 4) {
        const DirectoryReply r = Call(s, kDirectoryAnnouncePath,
                                      {{"name", name},
                                       {"players", "1"},
                                       {"max", std::to_string(maxPlayers)},
                                       {"state", state},
                                       {"port", "28461"},
                                       {"instance", std::string(32, 'a')}},
                                      now, from);
        const auto records = ParseDirectoryReply(r.body);
        // A good announce reply is exactly one record of four fields: a tag, the new id, the host
        // secret and the refresh interval.
        if (r.status != 200 || !records || records->size() != 1 || (*records)[0].size() != 4)
            return std::nullopt;
        EXPECT_EQ((*records)[0][3], std::to_string(kTtl / 3));
        return Hosted{(*records)[0][1], (*records)[0][2]};
    }

    // Lists from an address that no test here announces from, so listing never shares a source
    // address with the hosts being tested.
    std::vector<DirectorySession> List(DirectoryService& s, int64_t now = kStart) {
        const DirectoryReply r = s.Handle(kDirectoryListPath, "", "198.51.100.1", now, double(now - kStart));
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<DirectorySession> out;
        // An unparseable body becomes an empty list; the status expectation above has already
        // reported a bad reply.
        for (const auto& fields :
             ParseDirectoryReply(r.body).value_or(std::vector<std::vector<std::string>>{})) {
            const auto session = ParseSessionRecord(fields);
            EXPECT_TRUE(session) << r.body;
            if (session) out.push_back(*session);
        }
        return out;
    }

    // Keeps the listing's own order, so tests comparing Names also check how the service sorts
    // entries.
    std::vector<std::string> Names(DirectoryService& s, int64_t now = kStart) {
        std::vector<std::string> names;
        for (const DirectorySession& row : List(s, now))
            names.push_back(row.name);
        return names;
    }

    // Host credentials come first and any extra fields are appended in the order given. That order
    // matters because tests later change forms by index.
    static Form HostForm(const Hosted& h, Form more = {}) {
        Form form{{"id", h.id}, {"member", kHostMember}, {"secret", h.secret}};
        form.insert(form.end(), more.begin(), more.end());
        return form;
    }

    static test::PostgresCluster* cluster_;
    // Gives each SQLite test a file of its own under a fresh temporary folder.
    test::TempDir dir_;
    std::string db_;
    // Owned by the fixture, so every service from one test lives until that test ends.
    std::vector<std::unique_ptr<DirectoryService>> services_;
};

test::PostgresCluster* SessionDirectoryTest::cluster_ = nullptr;

// Runs every TEST_P in this file twice, once on each store kind.
INSTANTIATE_TEST_SUITE_P(Stores, SessionDirectoryTest,
                         ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL), KindName);

TEST_P(SessionDirectoryTest, OnlyTheHostChangesItsEntry) {
    DirectoryService& a = Service();
    // A second service on the same database, standing for another process that sees the same
    // entries.
    DirectoryService& b = Service(); // a second process on the same database
    // The first name mixes Cyrillic with characters that are special in HTML, in form encoding and
    // as a field separator. It must come back unchanged through the form body, the store and the
    // reply.
    const auto mine = Announce(a, "Моя игра <b>&%+|"), other = Announce(b, "Other");
    ASSERT_TRUE(mine && other);
    EXPECT_NE(mine->id, other->id);

    const auto rows = List(b);
    ASSERT_EQ(rows.size(), 2u);
    // Both entries were announced at kStart, so the test does not assume which one the listing
    // puts first.
    const DirectorySession& row = rows[0].id == mine->id ? rows[0] : rows[1];
    EXPECT_EQ(row.name, "Моя игра <b>&%+|");
    EXPECT_EQ(row.players, 1);
    EXPECT_EQ(row.maxPlayers, 4);
    EXPECT_FALSE(row.playing);
    EXPECT_EQ(row.address, kHost);
    EXPECT_EQ(row.port, 28461);
    // The announce sent no discovery field, so the default port must be filled in.
    EXPECT_EQ(row.discoveryPort, kDefaultDiscoveryPort);
    EXPECT_EQ(row.instance, std::string(32, 'a'));

    // Another entry's secret, a made-up one, or speaking as a player is not the host.
    const Form strangers[] = {
        {{"id", mine->id}, {"member", kHostMember}, {"secret", other->secret}},
        {{"id", mine->id}, {"member", kHostMember}, {"secret", std::string(32, '0')}},
        {{"id", mine->id}, {"member", kHostMember}},
        {{"id", mine->id},
         {"member", "0000abcd"},
         {"secret", DirectoryKeys(kServerSecret).Secret(mine->id, "0000abcd")}},
        {{"id", other->id}, {"member", kHostMember}, {"secret", mine->secret}},
    };
    // The strangers are another entry's secret, a made-up one, no secret at all, a correctly
    // derived secret for a player member, and this host's secret used on another id. Adding
    // players and state to the refresh means only the credentials are wrong.
    for (const Form& stranger : strangers) {
        Form refresh = stranger;
        refresh.insert(refresh.end(), {{"players", "3"}, {"state", "playing"}});
        EXPECT_EQ(Call(a, kDirectoryRefreshPath, refresh).status, 403) << FormBody(stranger);
        EXPECT_EQ(Call(a, kDirectoryWithdrawPath, stranger).status, 403) << FormBody(stranger);
    }
    // DirectorySession compares by value, so this shows that no refused request changed any field
    // of either entry.
    EXPECT_EQ(List(a), rows);

    // The host may change its players and state, on any process; never past its maximum.
    EXPECT_EQ(
        Call(b, kDirectoryRefreshPath, HostForm(*mine, {{"players", "3"}, {"state", "playing"}})).status,
        200);
    // Five players against a maximum of four is refused outright, and the earlier refresh to three
    // players stays in force, as the loop below checks.
    EXPECT_EQ(Call(b, kDirectoryRefreshPath, HostForm(*mine, {{"players", "5"}, {"state", "open"}})).status,
              400);
    for (const DirectorySession& r : List(a))
        if (r.id == mine->id) {
            EXPECT_EQ(r.players, 3);
            EXPECT_TRUE(r.playing);
        }
    // The host withdraws through service a, and the withdrawal shows at once on service b.
    EXPECT_EQ(Call(a, kDirectoryWithdrawPath, HostForm(*mine)).status, 200);
    EXPECT_EQ(Names(b), std::vector<std::string>{"Other"});
    // Gone means gone: the host has to announce again.
    EXPECT_EQ(Call(a, kDirectoryRefreshPath, HostForm(*mine, {{"players", "1"}, {"state", "open"}})).status,
              404);
}

TEST_P(SessionDirectoryTest, EntriesGoWhenRefreshesStop) {
    DirectoryService& s = Service();
    const auto kept = Announce(s, "Kept"), left = Announce(s, "Left");
    ASSERT_TRUE(kept && left);
    const Form refresh = HostForm(*kept, {{"players", "2"}, {"state", "open"}});
    // Refreshing at kStart + 59 renews Kept, so it now lives until kStart + 119.
    EXPECT_EQ(Call(s, kDirectoryRefreshPath, refresh, kStart + kTtl - 1).status, 200);
    // At kStart + 60 Left, announced at kStart, is still listed: an entry survives through the
    // second that is exactly kTtl after its last change.
    auto both = Names(s, kStart + kTtl);
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<std::string>{"Kept", "Left"}));
    // One second later only Kept remains.
    EXPECT_EQ(Names(s, kStart + kTtl + 1), std::vector<std::string>{"Kept"});
    // An expired entry answers a refresh with 404, just as a withdrawn one does.
    EXPECT_EQ(Call(s, kDirectoryRefreshPath, HostForm(*left, {{"players", "1"}, {"state", "open"}}),
                   kStart + kTtl + 1)
                  .status,
              404);
    // Clearing out (which any later change sets off) keeps what still lives.
    ASSERT_TRUE(Announce(s, "Late", kStart + 2 * kTtl - 2));
    // At kStart + 118 Late, being newest, lists before Kept. At kStart + 120 Kept has passed
    // kStart + 119 and is gone, while Late lives until kStart + 178.
    EXPECT_EQ(Names(s, kStart + 2 * kTtl - 2), (std::vector<std::string>{"Late", "Kept"}));
    EXPECT_EQ(Names(s, kStart + 2 * kTtl), std::vector<std::string>{"Late"});
}

TEST_P(SessionDirectoryTest, ListingShowsOpenSessionsFirstNewestFirstUpToItsRows) {
    DirectoryOptions options;
    // Three rows cap the listing; an allowance of ten per address lets all four announces come
    // from kHost.
    options.rows = 3;
    options.perAddress = 10;
    DirectoryService& s = Service(options);
    ASSERT_TRUE(Announce(s, "old open", kStart));
    ASSERT_TRUE(Announce(s, "playing", kStart + 1, kHost, "playing"));
    ASSERT_TRUE(Announce(s, "new open", kStart + 2));
    ASSERT_TRUE(Announce(s, "newest open", kStart + 3));
    // The playing session is left out even though it is newer than "old open". Open sessions rank
    // first, newest first, and the three rows are used up before any playing one is reached.
    EXPECT_EQ(Names(s, kStart + 3), (std::vector<std::string>{"newest open", "new open", "old open"}));
}

TEST_P(SessionDirectoryTest, MalformedRequestsChangeNothing) {
    DirectoryService& s = Service();
    const Form good{{"name", "Game"}, {"players", "1"}, {"max", "4"}, {"state", "open"}, {"port", "28461"}};
    // with(key, value) swaps one field of the good form; the value "-" drops the field entirely.
    auto with = [&](const std::string& key, const std::string& value) {
        Form f;
        for (const auto& [k, v] : good)
            if (k != key) f.emplace_back(k, v);
        if (value != "-") f.emplace_back(key, value);
        return FormBody(f);
    };
    // Each body is wrong in exactly one way: an out-of-range or unparseable number, an unknown
    // state, a short or uppercase instance, a line break in the name, a missing required field, or
    // a broken percent escape.
    const std::string bad[] = {
        with("name", ""),
        with("name", std::string(kMaxDirectoryName + 1, 'n')),
        with("name", "line\nbreak"),
        with("name", "-"),
        with("players", "0"),
        with("players", "5"), // over the maximum
        with("max", "1"),
        with("max", "33"),
        with("max", "4x"),
        with("state", "closed"),
        with("port", "0"),
        with("port", "65536"),
        with("port", "-"),
        with("discovery", "0"),
        with("instance", std::string(31, 'a')),
        with("instance", std::string(32, 'A')),
        "name=%ZZ&players=1&max=4&state=open&port=28461",
        "name=Game%2",
    };
    for (const std::string& body : bad) {
        // Goes through Handle directly with the fractional clock at zero, so no body passes
        // through FormBody, which would repair the broken escapes.
        const DirectoryReply r = s.Handle(kDirectoryAnnouncePath, body, kHost, kStart, 0);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_THAT(r.body, HasSubstr("ERROR|")) << body;
    }
    // A path the service does not serve is a 404, not a 400.
    EXPECT_EQ(s.Handle("/directory/elsewhere", "", kHost, kStart, 0).status, 404);
    // None of the refused announces left an entry behind.
    EXPECT_TRUE(List(s).empty());
    // The untouched good form is accepted, so each refusal above came from the one field that was
    // changed.
    EXPECT_EQ(s.Handle(kDirectoryAnnouncePath, FormBody(good), kHost, kStart, 0).status, 200);
}

// Addresses players offer for linking directly go to players of the same session only.
TEST_P(SessionDirectoryTest, CandidatesReachOnlyPlayersOfTheSession) {
    DirectoryService& s = Service();
    const auto game = Announce(s, "Game"), elsewhere = Announce(s, "Elsewhere");
    ASSERT_TRUE(game && elsewhere);
    const std::string hostCandidates = "host 192.0.2.10 28461",
                      joinerCandidates = "srflx 198.51.100.20 40000";
    // Returns the status with a map from decoded player name to that player's candidates; the map
    // is filled only on 200.
    auto peers = [&](const Form& form, int64_t now = kStart) {
        const DirectoryReply r = Call(s, kDirectoryPeersPath, form, now);
        std::map<std::string, std::string> out;
        if (r.status != 200) return std::make_pair(r.status, out);
        const auto records = ParseDirectoryReply(r.body);
        for (const auto& f : records.value_or(std::vector<std::vector<std::string>>{}))
            if (f.size() == 4 && f[0] == "peer") out[*PercentDecode(f[2])] = f[3];
        return std::make_pair(r.status, out);
    };
    // The host posts its candidates first, so the joiner's reply can already carry them.
    const Form hostPeers = HostForm(*game, {{"player", "Хозяин"}, {"candidates", hostCandidates}});
    EXPECT_EQ(peers(hostPeers).first, 200);

    // Joining needs only the entry id. The reply's first record is "member" followed by the new
    // member id and its secret.
    const DirectoryReply joined = Call(
        s, kDirectoryJoinPath, {{"id", game->id}, {"player", "Гость"}, {"candidates", joinerCandidates}});
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_THAT(joined.body,
                HasSubstr("peer\thost\t" + PercentEncode("Хозяин") + "\t" + hostCandidates + "\n"));
    const auto records = *ParseDirectoryReply(joined.body);
    ASSERT_EQ(records[0][0], "member");
    // Field order is id, member, secret, player, candidates; the later changes write to indices 0,
    // 2 and 4.
    const Form joiner{{"id", game->id},
                      {"member", records[0][1]},
                      {"secret", records[0][2]},
                      {"player", "Гость"},
                      {"candidates", joinerCandidates}};

    using Peers = std::map<std::string, std::string>;
    // Each side sees only the other and never its own candidates.
    EXPECT_EQ(peers(hostPeers), std::make_pair(200, Peers{{"Гость", joinerCandidates}}));
    EXPECT_EQ(peers(joiner), std::make_pair(200, Peers{{"Хозяин", hostCandidates}}));
    // Not to the world, not to another session's host, not with a member's secret for another session.
    const std::string listing = s.Handle(kDirectoryListPath, "", kHost, kStart, 0).body;
    EXPECT_THAT(listing, Not(HasSubstr("192.0.2.10")));
    EXPECT_THAT(listing, Not(HasSubstr("198.51.100.20")));
    Form crossed = joiner;
    // A member secret is tied to its own entry, so the same member and secret sent with another id
    // are refused.
    crossed[0].second = elsewhere->id;
    EXPECT_EQ(peers(crossed).first, 403);
    // The other session's host is accepted but sees none of this session's players.
    EXPECT_EQ(peers(HostForm(*elsewhere, {{"player", "X"}, {"candidates", ""}})).second, Peers{});
    Form unsigned_ = joiner;
    unsigned_[2].second = std::string(32, '0');
    EXPECT_EQ(peers(unsigned_).first, 403);

    // Bounded like names are; what a peer offers cannot break a line.
    Form tooLong = joiner;
    // One character over the limit is refused, as an overlong name is.
    tooLong[4].second = std::string(kMaxCandidates + 1, 'c');
    EXPECT_EQ(peers(tooLong).first, 400);
    Form broken = joiner;
    // A tab or newline would split a field or a record in the tab- and newline-separated reply, so
    // both are refused.
    broken[4].second = "a\tb\nsession";
    EXPECT_EQ(peers(broken).first, 400);

    // A member that stops asking drops out; the host that does not refresh takes its players along.
    EXPECT_EQ(peers(hostPeers, kStart + kTtl - 1).second, (Peers{{"Гость", joinerCandidates}}));
    // The host refreshes at kStart + 60, so its entry lives on after this point.
    EXPECT_EQ(
        Call(s, kDirectoryRefreshPath, HostForm(*game, {{"players", "2"}, {"state", "open"}}), kStart + kTtl)
            .status,
        200);
    // At kStart + 61 the joiner has gone more than kTtl without asking and drops out even though
    // the entry lives.
    EXPECT_EQ(peers(hostPeers, kStart + kTtl + 1).second, Peers{});
    // By kStart + 180 every request the host made is more than kTtl old, so the entry itself is
    // gone.
    EXPECT_EQ(peers(hostPeers, kStart + 3 * kTtl).first, 404);
}

// A link of its own per pair of players: each member sees, of what another
// offered, the description meant for it, and nobody sees one meant for someone else.
TEST_P(SessionDirectoryTest, OffersReachOnlyTheMemberTheyAreFor) {
    DirectoryService& s = Service();
    // Reads on this second service show that offers are kept in the shared store.
    DirectoryService& other = Service(); // another process on the same store
    const auto game = Announce(s, "Mesh");
    ASSERT_TRUE(game);
    // Joins as the given player and returns that member's id, member and secret as a form.
    auto join = [&](const std::string& player) {
        const auto records =
            ParseDirectoryReply(Call(s, kDirectoryJoinPath, {{"id", game->id}, {"player", player}}).body);
        EXPECT_TRUE(records && !records->empty());
        return Form{{"id", game->id}, {"member", (*records)[0][1]}, {"secret", (*records)[0][2]}};
    };
    const Form a = join("A"), b = join("B"), host = HostForm(*game);
    const std::string memberA = a[1].second, memberB = b[1].second;
    // Who sees what from whom: player name -> description.
    auto peers = [&](DirectoryService& service, Form form, const std::string& player, Form offers) {
        form.emplace_back("player", player);
        form.emplace_back("candidates", "everyone " + player);
        form.insert(form.end(), offers.begin(), offers.end());
        const DirectoryReply r = Call(service, kDirectoryPeersPath, form);
        EXPECT_EQ(r.status, 200) << r.body;
        std::map<std::string, std::string> out;
        for (const auto& f : ParseDirectoryReply(r.body).value_or(std::vector<std::vector<std::string>>{}))
            if (f.size() == 4 && f[0] == "peer") out[*PercentDecode(f[2])] = f[3];
        return out;
    };
    using Seen = std::map<std::string, std::string>;
    // The host sends an offer of its own to each of A and B.
    peers(s, host, "H", {{"offer", memberA + " host to a"}, {"offer", memberB + " host to b"}});
    peers(s, a, "A", {{"offer", std::string(kHostMember) + " a to host"}, {"offer", memberB + " a to b"}});
    // B sees, from each of the others, the offer meant for it rather than their general
    // description.
    EXPECT_EQ(peers(other, b, "B", {}), (Seen{{"H", "host to b"}, {"A", "a to b"}}));
    // B made no offers, so the host sees B's general description and A's offer meant for the host.
    EXPECT_EQ(peers(other, host, "H", {}), (Seen{{"A", "a to host"}, {"B", "everyone B"}}));
    // Offering again to one player keeps what was offered to the others.
    peers(s, a, "A", {{"offer", std::string(kHostMember) + " a to host, second try"}});
    EXPECT_EQ(peers(s, host, "H", {}), (Seen{{"A", "a to host, second try"}, {"B", "everyone B"}}));
    EXPECT_EQ(peers(s, b, "B", {}), (Seen{{"H", "host to b"}, {"A", "a to b"}}));
    EXPECT_EQ(peers(s, a, "A", {}), (Seen{{"H", "host to a"}, {"B", "everyone B"}}));

    // Malformed offers change nothing.
    const std::vector<std::pair<std::string, std::string>> bad{
        {"no description", memberB},
        {"to itself", memberA + " x"},
        {"to no member name", "Bob x"},
        {"a line break", memberB + " x\nsession"},
        {"too long", memberB + " " + std::string(kMaxCandidates + 1, 'c')},
    };
    // Each bad offer is sent alone with A's valid credentials, so the offer is the only reason for
    // the 400.
    for (const auto& [why, offer] : bad) {
        Form form = a;
        form.insert(form.end(), {{"player", "A"}, {"candidates", ""}, {"offer", offer}});
        EXPECT_EQ(Call(s, kDirectoryPeersPath, form).status, 400) << why;
    }
    Form many = a;
    many.insert(many.end(), {{"player", "A"}, {"candidates", ""}});
    // The loop runs from 0 to kMaxSessionPlayers inclusive, giving one offer more than
    // kMaxSessionPlayers.
    for (std::size_t i = 0; i <= kMaxSessionPlayers; ++i)
        many.emplace_back("offer", memberB + " " + std::to_string(i));
    EXPECT_EQ(Call(s, kDirectoryPeersPath, many).status, 400);
    // B's view is unchanged, so a refused request applied none of its offers.
    EXPECT_EQ(peers(s, b, "B", {}), (Seen{{"H", "host to b"}, {"A", "a to b"}}));
}

TEST_P(SessionDirectoryTest, JoiningStopsAtTheSessionsMaximum) {
    DirectoryService& s = Service();
    const auto game = Announce(s, "Small"); // four players at most
    ASSERT_TRUE(game);
    // The host takes part as a peer; its status is checked but does not limit the joins below.
    EXPECT_EQ(Call(s, kDirectoryPeersPath, HostForm(*game, {{"player", "Host"}, {"candidates", ""}})).status,
              200);
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses.push_back(
            Call(s, kDirectoryJoinPath, {{"id", game->id}, {"player", "P" + std::to_string(i)}}).status);
    // The maximum of four counts the host: the host plus P0, P1 and P2 fill the session, so P3
    // gets 403.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 403}));
    // An id of the right length that names no entry is a 404.
    EXPECT_EQ(Call(s, kDirectoryJoinPath, {{"id", std::string(16, '0')}, {"player", "P"}}).status, 404);
    EXPECT_EQ(Call(s, kDirectoryWithdrawPath, HostForm(*game)).status, 200);
    // Once the entry is withdrawn, joining finds nothing.
    EXPECT_EQ(Call(s, kDirectoryJoinPath, {{"id", game->id}, {"player", "Late"}}).status, 404);
}

TEST_P(SessionDirectoryTest, RelayCredentialsGoOnlyToPlayersOfALiveSession) {
    DirectoryService& s = Service();
    const auto game = Announce(s, "Relayed");
    ASSERT_TRUE(game);
    const auto joined =
        ParseDirectoryReply(Call(s, kDirectoryJoinPath, {{"id", game->id}, {"player", "J"}}).body);
    ASSERT_TRUE(joined);
    const std::string member = (*joined)[0][1], secret = (*joined)[0][2];

    // Host and joined member each get credentials named after the entry and their own member id.
    for (const auto& [who, form] : std::vector<std::pair<std::string, Form>>{
             {kHostMember, HostForm(*game)},
             {member, {{"id", game->id}, {"member", member}, {"secret", secret}}}}) {
        const DirectoryReply r = Call(s, kDirectoryRelayPath, form, kStart + 5);
        ASSERT_EQ(r.status, 200) << r.body;
        // The credentials expire 600 s after the request at kStart + 5, and the reply repeats that
        // lifetime as its fourth field.
        const TurnCredentials expected =
            MakeTurnCredentials(kTurnSecret, kStart + 5 + 600, game->id + "." + who);
        EXPECT_EQ(r.body, "OK\nrelay\t" + expected.username + "\t" + expected.password +
                              "\t600\nuri\tturn:relay.example.org:3478\n");
    }
    // The host's secret presented under the member's id is refused.
    EXPECT_EQ(
        Call(s, kDirectoryRelayPath, {{"id", game->id}, {"member", member}, {"secret", game->secret}}).status,
        403);
    // Past kTtl the entry is gone, and relay credentials go with it.
    EXPECT_EQ(Call(s, kDirectoryRelayPath, HostForm(*game), kStart + kTtl + 1).status, 404);
    // This service on the same store has no relay secret and answers with its "no relay" error.
    DirectoryService& noRelay = Service({}, false);
    EXPECT_EQ(Call(noRelay, kDirectoryRelayPath, HostForm(*game)).body, "ERROR|no relay|");
}

TEST_P(SessionDirectoryTest, LimitsPerAddress) {
    DirectoryOptions options;
    options.perAddress = 2;
    options.maxSessions = 4;
    options.changesPerMinute = 6;
    DirectoryService& s = Service(options);
    // Two sessions from one IPv4 address fit under perAddress = 2; the third is refused with 429.
    EXPECT_TRUE(Announce(s, "A1", kStart, "192.0.2.1"));
    EXPECT_TRUE(Announce(s, "A2", kStart, "192.0.2.1"));
    const DirectoryReply third =
        Call(s, kDirectoryAnnouncePath,
             {{"name", "A3"}, {"players", "1"}, {"max", "4"}, {"state", "open"}, {"port", "1"}}, kStart,
             "192.0.2.1");
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.body, "ERROR|too many sessions from this address|");
    // One IPv6 subscriber holds a whole /64.
    EXPECT_TRUE(Announce(s, "B1", kStart, "2001:db8:1:2::1"));
    EXPECT_TRUE(Announce(s, "B2", kStart, "2001:db8:1:2::ffff"));
    EXPECT_FALSE(Announce(s, "B3", kStart, "2001:db8:1:2:aaaa::1"));
    // Then the directory as a whole is full, until entries expire.
    const DirectoryReply full =
        Call(s, kDirectoryAnnouncePath,
             {{"name", "C1"}, {"players", "1"}, {"max", "4"}, {"state", "open"}, {"port", "1"}}, kStart,
             "192.0.2.3");
    EXPECT_EQ(full.status, 503);
    // After kTtl + 1 seconds all four have expired, so both the new address and the first one can
    // announce again.
    EXPECT_TRUE(Announce(s, "C1", kStart + kTtl + 1, "192.0.2.3"));
    EXPECT_TRUE(Announce(s, "A3", kStart + kTtl + 1, "192.0.2.1"));

    // The rate: a minute's allowance of changes, then refusals with a time to come back.
    DirectoryService& t = Service(options);
    std::vector<int> statuses;
    // Empty withdraws fail the credential check with 403 but still use up the allowance: the first
    // six of eight are checked and the last two get 429.
    for (int i = 0; i < 8; ++i)
        statuses.push_back(t.Handle(kDirectoryWithdrawPath, "", "192.0.2.9", kStart, 1.0).status);
    EXPECT_EQ(statuses, (std::vector<int>{403, 403, 403, 403, 403, 403, 429, 429}));
    const DirectoryReply refused = t.Handle(kDirectoryWithdrawPath, "", "192.0.2.9", kStart, 1.0);
    // The expected wait of 10 s equals 60 s divided by the allowance of 6.
    EXPECT_EQ(refused.retryAfter, 10);
    // Another address has an allowance of its own.
    EXPECT_EQ(t.Handle(kDirectoryWithdrawPath, "", "192.0.2.10", kStart, 1.0).status, 403);
    // Listing has an allowance of its own.
    EXPECT_EQ(t.Handle(kDirectoryListPath, "", "192.0.2.9", kStart, 1.0).status, 200);
}

// Players behind one router reach the service from one address: a session of
// six there (a LAN party that also listed its game) links, then keeps asking
// for newcomers, and the host keeps its entry fresh, for minutes on end. None
// of that may be refused, or the host loses its entry and joiners their links.
TEST_P(SessionDirectoryTest, SixPlayersBehindOneRouterStayWithinTheAllowance) {
    DirectoryService& s = Service();
    // Six players at most, so the host and five joiners exactly fill the session.
    const auto game = Announce(s, "LAN party", kStart, kHost, "open", 6);
    ASSERT_TRUE(game);
    std::vector<Form> players{HostForm(*game, {{"player", "Host"}, {"candidates", "links 1"}})};
    for (int i = 1; i < 6; ++i) {
        const std::string name = "Player" + std::to_string(i);
        const DirectoryReply joined = Call(s, kDirectoryJoinPath, {{"id", game->id}, {"player", name}});
        ASSERT_EQ(joined.status, 200) << joined.body;
        const auto records = *ParseDirectoryReply(joined.body);
        players.push_back({{"id", game->id},
                           {"member", records[0][1]},
                           {"secret", records[0][2]},
                           {"player", name},
                           {"candidates", "links 1"}});
    }
    // Twice a second each while the links are made (a slow relay takes its
    // time), then every 2 s each, for three minutes.
    std::vector<int> refused;
    // Every player asks for peers at time at; the host also refreshes when the condition below
    // holds.
    auto ask = [&](double at) {
        // now is at truncated to whole seconds, while at itself goes in unchanged as the
        // fractional clock.
        const int64_t now = kStart + int64_t(at);
        for (const Form& p : players) {
            const DirectoryReply r = s.Handle(kDirectoryPeersPath, FormBody(p), kHost, now, at);
            if (r.status != 200) refused.push_back(r.status);
        }
        // 2 * kTtl / 3 = 40 half-seconds, so the host refreshes every 20 s: at = 20 gives 40 % 40
        // = 0, while at = 22 gives 44 % 40 = 4 and no refresh.
        if (int(at * 2) % (2 * kTtl / 3) == 0) {
            const DirectoryReply r =
                Call(s, kDirectoryRefreshPath, HostForm(*game, {{"players", "6"}, {"state", "open"}}), now);
            if (r.status != 200) refused.push_back(r.status);
        }
    };
    // 40 rounds of six requests in the first 20 s, then 90 rounds every 2 s up to 200.
    for (double at = 0.5; at <= 20; at += 0.5)
        ask(at);
    for (double at = 22; at <= 200; at += 2)
        ask(at);
    EXPECT_THAT(refused, IsEmpty());
    // The last refresh came at at = 200, so the entry is still listed.
    EXPECT_EQ(Names(s, kStart + 200), std::vector<std::string>{"LAN party"});
}

TEST(DirectoryWire, NamesSurviveAnyBytes) {
    // The last name is built with an explicit length of 8 so it keeps its embedded NUL byte and
    // the bytes after it.
    const std::string names[] = {"plain",           "tab\there",           "line\nbreak",
                                 "100% + more & =", "\xCC\xEE\xFF cp1251", std::string("nul\0byte", 8)};
    for (const std::string& name : names) {
        // Fields in order: id, name, players, max, playing, address, port, discovery port,
        // instance.
        DirectorySession s{"0123456789abcdef", name, 2, 6, true, "2001:db8::1", 28461, 28460, ""};
        const std::string line = SessionLine(s);
        // Exactly one newline means no byte of the name, not even its own line break, can end the
        // record early.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << name;
        const auto records = ParseDirectoryReply("OK\n" + line);
        ASSERT_TRUE(records && records->size() == 1) << name;
        EXPECT_EQ(ParseSessionRecord((*records)[0]), s) << name;
        // The key itself holds & and =, so keys must be escaped as well as values.
        const auto form = ParseForm(FormBody({{"name", name}, {"k&=", "v"}}));
        ASSERT_TRUE(form) << name;
        EXPECT_EQ(FormValue(*form, "name"), name);
        EXPECT_EQ(FormValue(*form, "k&="), "v");
    }
    // A plus sign decodes to a space, and a key without = gets an empty value.
    EXPECT_EQ(ParseForm("a=b+c&d"), (Form{{"a", "b c"}, {"d", ""}}));
    // Truncated or non-hex escapes are refused in a value and in a key alike.
    for (const char* broken : {"a=%", "a=%4", "a=%G0", "%=b"})
        EXPECT_FALSE(ParseForm(broken)) << broken;
    // A reply counts only when its first line is exactly "OK".
    EXPECT_FALSE(ParseDirectoryReply("ERROR|busy|"));
    EXPECT_FALSE(ParseDirectoryReply("OKAY\n"));
    // Ten fields: tag, id, name, players, max, state, address, port, discovery port and instance;
    // an empty instance is allowed.
    const std::vector<std::string> good{"session", "id",        "n",     "1",     "4",
                                        "open",    "192.0.2.1", "28461", "28460", ""};
    EXPECT_TRUE(ParseSessionRecord(good));
    // Each case spoils one field: an empty id, a broken escape in the name, non-numeric players,
    // an unknown state, an empty address, port 0, or discovery port 65536.
    for (const auto& [field, value] : std::vector<std::pair<std::size_t, std::string>>{
             {1, ""}, {2, "%Z"}, {3, "x"}, {5, "full"}, {6, ""}, {7, "0"}, {8, "65536"}}) {
        auto bad = good;
        bad[field] = value;
        EXPECT_FALSE(ParseSessionRecord(bad)) << field << " " << value;
    }
}

// The relay checks these credentials itself; the figures are what any
// implementation of the shared-secret scheme makes of this name and secret.
TEST(TurnCredentials, MatchTheRelaysScheme) {
    const TurnCredentials c = MakeTurnCredentials(kTurnSecret, 1'800'000'600, "0123456789abcdef.host");
    // The username is the expiry time, a colon, then the name.
    EXPECT_EQ(c.username, "1800000600:0123456789abcdef.host");
    EXPECT_EQ(c.password, "FyCLM9O+Gci2FuN19DabkmCWT2K=");
}

TEST(DirectoryKeys, SecretsBelongToOneEntryAndMemberUnderOneServerSecret) {
    const DirectoryKeys keys(kServerSecret);
    const std::string id = DirectoryKeys::NewId();
    // Ids are 16 characters long, and two draws differ.
    EXPECT_EQ(id.size(), 16u);
    EXPECT_NE(id, DirectoryKeys::NewId());
    const std::string secret = keys.Secret(id, kHostMember);
    // Secrets are 32 characters long.
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_TRUE(keys.Check(id, kHostMember, secret));
    // A fresh DirectoryKeys built from the same server secret accepts the secret, so checking
    // needs no stored state.
    EXPECT_TRUE(DirectoryKeys(kServerSecret).Check(id, kHostMember, secret));
    // A different server secret rejects it.
    EXPECT_FALSE(DirectoryKeys(kServerSecret + "x").Check(id, kHostMember, secret));
    // A secret is bound to one member, one entry id and its full length, and an empty one never
    // passes.
    EXPECT_FALSE(keys.Check(id, "0000abcd", secret));
    EXPECT_FALSE(keys.Check(DirectoryKeys::NewId(), kHostMember, secret));
    EXPECT_FALSE(keys.Check(id, kHostMember, secret.substr(0, 31)));
    EXPECT_FALSE(keys.Check(id, kHostMember, ""));
}

} // namespace
} // namespace vv
