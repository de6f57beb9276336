// Our score server as the game and its players meet it, on each kind of store:
// a SQLite file, and a PostgreSQL database in a throw-away cluster.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <latch>
#include <memory>
#include <optional>
#include <thread>

#include "store/directory_client.h"
#include "store/http_client.h"
#include "store/score_record.h"
#include "store/score_submitter.h"
#include "support/fake_http_server.h"
#include "support/loopback_http.h"
#include "support/postgres_cluster.h"
#include "support/score_game_side.h"
#include "support/score_server_process.h"

namespace vv {
namespace {

using test::LoopbackHttp;
using test::ScoreServerProcess;
using test::score_game::GameSide;
using test::score_game::kFailureBox;
using test::score_game::kWaitNotice;
using ::testing::HasSubstr;
using ::testing::Not;

// Each parameterised test runs once per StoreKind. PrintTo is the gtest printing hook, so failure
// messages name the kind instead of showing its underlying number.
enum class StoreKind { SQLite, PostgreSQL };
void PrintTo(StoreKind kind, std::ostream* os) {
    *os << (kind == StoreKind::SQLite ? "SQLite" : "PostgreSQL");
}

// Gives gtest the suffix for each instantiated test name, so a run shows up as
// Stores/ScoreServerTest.TokenIsGoodForOneSubmission/SQLite or /PostgreSQL.
std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::SQLite ? "SQLite" : "PostgreSQL";
}

// One score database of the kind under test, and servers started on it.
class ScoreServerTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    // Chooses the database before any server is started. PostgreSQL gets a fresh cluster whose URL
    // becomes db_, and SQLite gets a file in the temporary directory. The cluster lives in an
    // optional so SQLite runs never start one.
    void SetUp() override {
        if (GetParam() == StoreKind::PostgreSQL) {
            // The cluster stays up until the fixture is destroyed, which happens after the servers
            // held in each test body have gone out of scope.
            cluster_.emplace();
            db_ = cluster_->Url();
        } else {
            db_ = dir_.Path() + "/scores.db";
        }
    }

    // A SQLite store finds its secret beside the file; PostgreSQL servers are told where it is.
    std::unique_ptr<ScoreServerProcess> Start(std::vector<std::string> args = {}) {
        // args is taken by value, so the appended flags never reach the caller's vector. Every
        // PostgreSQL server from one fixture gets the same secret path, so they share a secret.
        // Without the flag, a postgresql --db is refused (see the --secret-file case in
        // RefusesWhatItCannotRun).
        if (GetParam() == StoreKind::PostgreSQL) {
            args.push_back("--secret-file");
            args.push_back(dir_.Path() + "/secret");
        }
        return std::make_unique<ScoreServerProcess>(args, db_);
    }
    std::string SecretPath() const {
        // Mirrors where Start sends the secret. For SQLite it is the database path plus ".secret",
        // for example <dir>/scores.db.secret.
        return GetParam() == StoreKind::PostgreSQL ? dir_.Path() + "/secret" : db_ + ".secret";
    }

    // Holds the SQLite file and the PostgreSQL secret. Being declared first, it is built before
    // the cluster and destroyed after it.
    test::TempDir dir_;
    std::optional<test::PostgresCluster> cluster_;
    std::string db_;
};

// Runs every TEST_P of ScoreServerTest against both stores, naming each run with KindName.
INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerTest, ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL),
                         KindName);

std::string Fetch(const std::string& url) {
    // The 4 MiB body limit leaves room for large table pages, such as the 120 rows shown with
    // --top 1000. A failed fetch is recorded without stopping the test, and the caller then gets
    // an empty or partial body.
    HttpClient http(HttpLimits{.maxBody = 4 * 1024 * 1024});
    HttpResult r = http.Get(url);
    EXPECT_TRUE(r.ok) << url << ": " << r.error;
    return r.body;
}

std::string Page(const ScoreServerProcess& server) {
    // The table page URL is derived from the server's base URL, so the same call works for any
    // port the server was started on.
    return Fetch(ScoreTablePageUrl(server.BaseUrl()));
}

std::string Token(const ScoreServerProcess& server) {
    // The token is the fifth '|'-separated field of the version check reply, as in
    // "OK|1.0|0|0|<token>|".
    return FifthField(Fetch(VersionCheckUrl(server.BaseUrl())));
}

// Sends an encoded record by hand; true when the server said OK.
bool SendRaw(const ScoreServerProcess& server, std::string_view inf) {
    // Default client limits are used. A transport failure and a reply that is not OK both count as
    // a refusal.
    HttpClient http;
    HttpResult r = http.Get(SubmissionUrl(server.BaseUrl(), inf));
    return r.ok && ReplyIsOk(r.body);
}

std::string Submission(const std::string& name, const std::string& token) {
    // Every such record has score 700, the default key and empty extra text. Only the name and the
    // token vary.
    return EncodeRecord(BuildScoreRecord(name, 700, DefaultScoreKey(), token, ""));
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search restarts one character past the start of each match, so overlapping matches
    // count: "aa" occurs 3 times in "aaaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Each table row starts with this place cell, so counting it gives the number of rows on the page.
constexpr const char* kRow = "<tr><td class=\"place\">";

TEST_P(ScoreServerTest, SubmittedResultAppearsEscapedOnTablePage) {
    std::string tokenForLater;
    {
        auto server = Start();
        GameSide game(server->BaseUrl());
        // The fish holds its score XOR 1; the server must get the plain score.
        ASSERT_TRUE(game.Submit("Щука<&\"'|", 12345, "<b>Привет")) << game.submitter.LastError();
        // The game side shows the wait notice and then "flip", with no failure box, when the
        // submission goes through.
        EXPECT_EQ(game.events.Get(), (std::vector<std::string>{kWaitNotice, "flip"}));
        EXPECT_FALSE(game.dialogGuard);

        const std::string page = Page(*server);
        // <, &, " and ' are escaped in the name, while | is shown as it is.
        EXPECT_THAT(page, HasSubstr(">Щука&lt;&amp;&quot;&#39;|<"));
        EXPECT_THAT(page, HasSubstr(">&lt;b&gt;Привет<"));
        // 12344 is 12345 XOR 1.
        EXPECT_THAT(page, HasSubstr(">12344<"));
        // No raw "<b>" anywhere shows that the extra text was escaped, not inserted as markup.
        EXPECT_THAT(page, Not(HasSubstr("<b>")));
        EXPECT_THAT(page, HasSubstr("name=\"viewport\""));
        tokenForLater = Token(*server);

        // One log line per request: version checks, submission, table page.
        EXPECT_EQ(server->Stop(), 0);
        const std::string log = server->Log();
        // Four GETs: the game's version check and its submission, the table page, and the version
        // check made by Token above.
        EXPECT_EQ(Count(log, " GET "), 4u) << log;
        EXPECT_THAT(log, HasSubstr("127.0.0.1 GET /cgi/version.pl?version&prg=Finnaro 200"));
        EXPECT_THAT(log, HasSubstr("GET /cgi/version.pl?hs&prg=Finnaro&inf="));
        EXPECT_THAT(log, HasSubstr("GET /cgi/version.pl?prg=Finnaro&show&type=0 200"));
        // The first start creates the secret, so the log reports it as made now.
        EXPECT_THAT(log, HasSubstr("secret: " + SecretPath() + " (made now)"));
    }
    // The secret is the server's alone, and it outlives the server with the results:
    // a token handed out before a restart is still good after it.
    struct stat st {};
    // The first server was destroyed with its block. The secret file is still there, readable and
    // writable by its owner only.
    ASSERT_EQ(stat(SecretPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto again = Start();
    EXPECT_THAT(Page(*again), HasSubstr(">12344<"));
    // A token issued before the restart is accepted after it, so the secret was read back rather
    // than made anew.
    EXPECT_TRUE(SendRaw(*again, Submission("Later", tokenForLater)));
    EXPECT_THAT(Page(*again), HasSubstr(">Later<"));
}

TEST_P(ScoreServerTest, MalformedSubmissionsChangeNothing) {
    auto server = Start();
    const std::string token = Token(*server);
    // 32 is the token length, matching TokenSigner::kTokenLength in the parts tests.
    ASSERT_EQ(token.size(), 32u);
    const std::string before = Page(*server);
    // Builds a record by hand so each field can be set to a bad value. The text is padded with '0'
    // until its length is a multiple of five before it is encoded.
    auto encoded = [&](std::string_view name, std::string_view score, char key, std::string_view tok) {
        std::string r = "type=0|name=" + std::string(name) + "|score=" + std::string(score) + "|key=" + key +
                        "|p=" + std::string(tok) + "|add=x|z=";
        while (r.size() % 5)
            r += '0';
        return EncodeRecord(r);
    };
    const std::string good = encoded("Good", "500", DefaultScoreKey(), token);
    // A lower-cased copy of a valid encoding must be refused, so the encoding's letter case
    // matters.
    std::string lower = good;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string forged = token;
    // Swapping index 20 between 'A' and 'B' always yields a letter different from the original.
    forged[20] = forged[20] == 'A' ? 'B' : 'A';
    // Each entry must be refused: empty, too short, truncated, extended, first letter made 'I',
    // not a record, a score with a leading zero, 4294967296 (2^32, one past the 32-bit range), a
    // wrong key, bad tokens, a 16-letter name, and 600 letters.
    const std::string bad[] = {
        "",
        "ABC",
        lower,
        good.substr(0, good.size() - 8),
        good + "A",
        std::string(good).replace(0, 1, "I"),
        EncodeRecord("garbage123"),
        encoded("Good", "0500", DefaultScoreKey(), token),
        encoded("Good", "4294967296", DefaultScoreKey(), token),
        encoded("Good", "500", DefaultScoreKey() == 'G' ? 'H' : 'G', token),   // wrong key letter
        encoded("Good", "500", DefaultScoreKey(), "ZZZZZZZZZZZZZZZZZZZZZZZZ"), // never issued
        encoded("Good", "500", DefaultScoreKey(), forged),                     // one letter changed
        encoded("Good", "500", DefaultScoreKey(), token.substr(0, 31)),
        encoded("Good", "500", DefaultScoreKey(), ""),
        encoded(std::string(16, 'N'), "500", DefaultScoreKey(), token),
        std::string(600, 'A'),
    };
    for (const std::string& inf : bad)
        EXPECT_FALSE(SendRaw(*server, inf)) << inf;
    HttpClient http;
    // A valid inf must still fail under a wrong query: another prg, no prg, no hs, or show with
    // type=1.
    for (const char* query :
         {"?hs&prg=Other&inf=", "?hs&inf=", "?prg=Finnaro&inf=", "?prg=Finnaro&show&type=1"})
        EXPECT_FALSE(http.Get(server->BaseUrl() + "/cgi/version.pl" + query + good).ok) << query;
    // The page must be byte-for-byte unchanged after all the refusals.
    EXPECT_EQ(Page(*server), before);
    // None of the refusals spent the token.
    EXPECT_TRUE(SendRaw(*server, good));
    EXPECT_THAT(Page(*server), HasSubstr(">Good<"));
}

TEST_P(ScoreServerTest, TokenIsGoodForOneSubmission) {
    auto server = Start();
    // Two version checks in a row hand out different tokens.
    const std::string first = Token(*server), second = Token(*server);
    EXPECT_NE(first, second);
    EXPECT_TRUE(SendRaw(*server, Submission("Once", first)));
    // Sending the identical record again is refused.
    EXPECT_FALSE(SendRaw(*server, Submission("Once", first)));
    // Another record on a spent token is no better.
    EXPECT_FALSE(SendRaw(*server, Submission("Other", first)));
    // Only the first submission made a row.
    EXPECT_EQ(Count(Page(*server), ">Once<"), 1u);
    // The other token is still good.
    EXPECT_TRUE(SendRaw(*server, Submission("Twice", second)));
}

// Builds names such as "P3n7" for client 3 and item 7, unique per pair, so each row can be found
// on the page.
std::string LoadName(int client, int i) {
    std::string name = "P";
    name += std::to_string(client);
    name += 'n';
    name += std::to_string(i);
    return name;
}

TEST_P(ScoreServerTest, ParallelSubmissionsAreAllKept) {
    constexpr int kClients = 8, kEach = 15;
    // Every client here comes from one address, so the limits are off.
    auto server = Start({"--top", "1000", "--limit-version", "0", "--limit-submit", "0"});
    std::vector<std::thread> clients;
    // Each thread writes only failures[t], so the threads never write the same element.
    std::vector<int> failures(kClients, 0);
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            ScoreSubmitter submitter(server->BaseUrl());
            for (int i = 0; i < kEach; ++i)
                if (submitter.Submit(LoadName(t, i), 1000 * t + i, "load") != SubmitResult::Ok) ++failures[t];
        });
    }
    for (auto& c : clients)
        c.join();
    for (int t = 0; t < kClients; ++t)
        EXPECT_EQ(failures[t], 0) << "client " << t;
    const std::string page = Page(*server);
    // Exactly 8 × 15 = 120 rows: none lost and none doubled.
    EXPECT_EQ(Count(page, kRow), size_t(kClients * kEach));
    for (int t = 0; t < kClients; ++t)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(Count(page, ">" + LoadName(t, i) + "<"), 1u);
}

TEST_P(ScoreServerTest, TwoProcessesSpendATokenOnce) {
    constexpr int kRounds = 20;
    // The second finds the secret the first made, and the same tables.
    const std::unique_ptr<ScoreServerProcess> servers[2] = {Start(), Start()};
    int accepted = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Either process may have handed the token out; both are offered it at the same moment.
        const std::string inf = Submission(LoadName(round, 0), Token(*servers[round % 2]));
        bool ok[2] = {false, false};
        // Each thread waits until both have arrived, so the two sends start as close together as
        // possible.
        std::latch go(2);
        std::thread second([&] {
            go.arrive_and_wait();
            ok[1] = SendRaw(*servers[1], inf);
        });
        go.arrive_and_wait();
        ok[0] = SendRaw(*servers[0], inf);
        second.join();
        // The shared store spends the token once, so exactly one of the two sends is accepted.
        EXPECT_EQ(int(ok[0]) + int(ok[1]), 1) << "round " << round;
        accepted += int(ok[0]) + int(ok[1]);
    }
    EXPECT_EQ(accepted, kRounds);
    // One table: each result once, whichever process shows it.
    for (const auto& server : servers) {
        const std::string page = Page(*server);
        EXPECT_EQ(Count(page, kRow), size_t(kRounds));
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(Count(page, ">" + LoadName(round, 0) + "<"), 1u);
    }
}

TEST_P(ScoreServerTest, FloodFromOneAddressLeavesOthersServed) {
    constexpr int kLimit = 20, kFlood = 300, kPlayers = 5;
    // Only version checks are limited, to 20 a minute, so each player's submission stays within
    // its own allowance.
    auto server = Start({"--limit-version", std::to_string(kLimit)});
    // The flood comes from the game's own address, so the game shows what a flooded player sees.
    int served = 0, refused = 0;
    std::thread flood([&] {
        LoopbackHttp http(server->Port(), "127.0.0.1");
        for (int i = 0; i < kFlood; ++i) {
            const test::LoopbackReply r = http.Get(VersionCheckUrl(""));
            if (r.status == 200 && ReplyIsOk(r.body)) ++served;
            // Only 200 and 429 are counted, so served + refused == kFlood also shows that no other
            // status came back.
            if (r.status == 429) ++refused;
        }
    });
    // Meanwhile players elsewhere finish their games and submit.
    std::vector<bool> playerOk(kPlayers, false);
    for (int p = 0; p < kPlayers; ++p) {
        LoopbackHttp http(server->Port(), "127.0.0." + std::to_string(10 + p));
        const test::LoopbackReply version = http.Get(VersionCheckUrl(""));
        const test::LoopbackReply stored =
            http.Get(SubmissionUrl("", Submission(LoadName(p, 9), FifthField(version.body))));
        playerOk[std::size_t(p)] = version.status == 200 && stored.status == 200 && ReplyIsOk(stored.body);
    }
    flood.join();
    for (int p = 0; p < kPlayers; ++p)
        EXPECT_TRUE(playerOk[std::size_t(p)]) << "player " << p;
    // A minute's allowance, plus what trickled back in while the flood lasted.
    EXPECT_GE(served, kLimit);
    // At least the minute's 20 get through, plus the even trickle afterwards, which is capped here
    // at another 20.
    EXPECT_LE(served, 2 * kLimit);
    EXPECT_EQ(served + refused, kFlood);

    GameSide game(server->BaseUrl());
    EXPECT_FALSE(game.Submit("Flooded", 101, ""));
    EXPECT_EQ(game.events.Get(), (std::vector<std::string>{kWaitNotice, "flip", kFailureBox}));

    const std::string page = Page(*server);
    // Only the five players' rows exist; the flood's served checks stored nothing.
    EXPECT_EQ(Count(page, kRow), size_t(kPlayers));
    server->Stop();
    const std::string log = server->Log();
    EXPECT_THAT(
        log, HasSubstr("limits per address and minute: 20 version checks, 30 submissions, 600 table pages"));
    EXPECT_THAT(log, HasSubstr("limit: 127.0.0.1 over 20 version checks a minute; refusing"));
    // Refused requests never appear in the log with status 429. The limiter's own lines stand in
    // for them.
    EXPECT_THAT(log, Not(HasSubstr(" 429 ")));
    // None of the players' addresses was ever limited.
    EXPECT_THAT(log, Not(HasSubstr("limit: 127.0.0.10")));
}

// The directory as a host and a joiner meet it over HTTP, on two server
// processes that share one store: either may take any request.
TEST_P(ScoreServerTest, DirectoryServesHostAndJoinerAcrossProcesses) {
    const std::unique_ptr<ScoreServerProcess> servers[2] = {Start(), Start()};
    std::string secrets[2];
    {
        // The clients keep their connections open until they go; the servers would wait for them.
        DirectoryClient a(servers[0]->BaseUrl()), b(servers[1]->BaseUrl());
        // The name carries &, < and Cyrillic, and the List expected below has it back exactly as
        // sent.
        const auto hosted = a.Announce({.name = "Сеть & <друзья>",
                                        .players = 1,
                                        .maxPlayers = 6,
                                        .port = 28461,
                                        .discoveryPort = 28460,
                                        .instance = std::string(32, 'f')});
        ASSERT_TRUE(hosted) << a.LastError();
        EXPECT_EQ(hosted->refreshEvery, 20);
        const auto listed = b.List();
        ASSERT_TRUE(listed) << b.LastError();
        EXPECT_EQ(*listed,
                  (std::vector<DirectorySession>{{hosted->host.sessionId, "Сеть & <друзья>", 1, 6, false,
                                                  "127.0.0.1", 28461, 28460, std::string(32, 'f')}}));

        // b refreshes a's session through the other process; either process may take any request.
        EXPECT_EQ(b.Refresh(*hosted, 2, true), DirectoryClient::Refreshed::Ok);
        std::vector<DirectoryPeer> peers;
        const auto joined = b.Join(hosted->host.sessionId, "Гость", "cand-joiner", peers);
        ASSERT_TRUE(joined) << b.LastError();
        EXPECT_TRUE(peers.empty());
        // The host sees the joiner's name and candidates through the other process.
        const auto hostSees = a.Peers(hosted->host, "Хозяин", "cand-host");
        ASSERT_TRUE(hostSees) << a.LastError();
        ASSERT_EQ(hostSees->size(), 1u);
        EXPECT_EQ((*hostSees)[0].name, "Гость");
        EXPECT_EQ((*hostSees)[0].candidates, "cand-joiner");
        // No relay was set up on these servers.
        EXPECT_FALSE(b.Relay(*joined));

        // Once the host withdraws, the list is empty and a refresh reports Gone.
        EXPECT_TRUE(a.Withdraw(*hosted));
        EXPECT_EQ(b.List(), std::vector<DirectorySession>{});
        EXPECT_EQ(b.Refresh(*hosted, 2, true), DirectoryClient::Refreshed::Gone);
        // The secrets are kept so both logs can be searched for them after the servers stop.
        secrets[0] = hosted->host.secret;
        secrets[1] = joined->secret;
    }
    // Secrets travel in bodies, never in the logged address.
    for (const auto& server : servers) {
        // The clients have gone with their block, so each server stops with status 0.
        EXPECT_EQ(server->Stop(), 0);
        for (const std::string& secret : secrets)
            EXPECT_THAT(server->Log(), Not(HasSubstr(secret)));
    }
    // Each process logged the request it handled, with the peer address and status.
    EXPECT_THAT(servers[0]->Log(), HasSubstr("127.0.0.1 POST /directory/announce 200"));
    EXPECT_THAT(servers[1]->Log(), HasSubstr("127.0.0.1 GET /directory/sessions 200"));
}

// Behind a reverse proxy every request comes from the proxy; only a proxy we
// were told to trust may say whom it is forwarding for.
TEST(ScoreServerLimits, ForwardedForCountsOnlyFromTrustedProxy) {
    ScoreServerProcess server({"--limit-version", "3", "--trust-proxy", "127.0.0.1"});
    // Sends n version checks from one address with the given X-Forwarded-For header and returns
    // the statuses, such as "200 429 ".
    auto statuses = [&](const std::string& from, const std::string& forwardedFor, int n) {
        LoopbackHttp http(server.Port(), from);
        std::string out;
        for (int i = 0; i < n; ++i)
            out += std::to_string(
                       http.Get(VersionCheckUrl(""), "X-Forwarded-For: " + forwardedFor + "\r\n").status) +
                   " ";
        return out;
    };
    // The last entry is what the proxy saw; earlier ones are whatever the client claimed.
    EXPECT_EQ(statuses("127.0.0.1", "198.51.100.7, 203.0.113.5", 4), "200 200 200 429 ");
    // Another forwarded address has its own allowance.
    EXPECT_EQ(statuses("127.0.0.1", "203.0.113.6", 1), "200 ");
    EXPECT_EQ(statuses("127.0.0.1", "203.0.113.5", 1), "429 ");
    // A client that is not the proxy cannot pose as many.
    EXPECT_EQ(statuses("127.0.0.2", "203.0.113.8", 2), "200 200 ");
    EXPECT_EQ(statuses("127.0.0.2", "203.0.113.9", 2), "200 429 ");
    server.Stop();
    // The log names the addresses that were actually counted, not the claimed ones.
    EXPECT_THAT(server.Log(), HasSubstr("limit: 203.0.113.5 over 3 version checks a minute"));
    EXPECT_THAT(server.Log(), HasSubstr("limit: 127.0.0.2 over 3 version checks a minute"));
}

TEST(ScoreServerLimits, DirectoryListsCountPerAddress) {
    ScoreServerProcess server({"--limit-list", "2"});
    std::string statuses;
    for (const char* from : {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2"}) {
        LoopbackHttp http(server.Port(), from);
        const test::LoopbackReply r = http.Get(kDirectoryListPath);
        statuses += std::to_string(r.status) + " ";
        if (r.status == 429) {
            // A limit of 2 a minute comes back one request per 60 / 2 = 30 seconds.
            EXPECT_THAT(r.head, HasSubstr("Retry-After: 30"));
        }
    }
    EXPECT_EQ(statuses, "200 200 429 200 ");
}

TEST(ScoreServerCommandLine, RefusesWhatItCannotRun) {
    // The fake server holds a port, so listening on busyAddress fails with "cannot listen".
    test::FakeHttpServer busy([](const std::string&) { return test::FakeReply{}; });
    const std::string busyAddress = "127.0.0.1:" + std::to_string(busy.Port());
    test::TempDir dir;
    const std::string shortSecret = dir.Path() + "/short.secret";
    {
        // "too short" is 9 characters, below the 32 the server needs.
        FILE* f = std::fopen(shortSecret.c_str(), "w");
        std::fputs("too short\n", f);
        std::fclose(f);
    }
    // Each case gives arguments, the expected exit status and text the output must contain. --help
    // exits 0, bad arguments exit 2, and failures at startup exit 1.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    } cases[] = {
        {{"--help"}, 0, "--listen ADDR:PORT"},
        {{"--help"}, 0, "POST /directory/announce"},
        {{"--key", "f"}, 2, "--key"},
        {{"--key", "FG"}, 2, "--key"},
        {{"--listen", "nowhere"}, 2, "--listen"},
        {{"--listen", "127.0.0.1:70000"}, 2, "--listen"},
        {{"--top", "0"}, 2, "--top"},
        {{"--db"}, 2, "--db"},
        {{"--limit-version", "-1"}, 2, "--limit-version"},
        {{"--limit-submit", "lots"}, 2, "--limit-submit"},
        {{"--limit-page"}, 2, "--limit-page"},
        {{"--trust-proxy", "proxy.example"}, 2, "--trust-proxy"},
        {{"--db", "postgresql://nobody@/scores"}, 2, "--secret-file"},
        {{"--frobnicate"}, 2, "unknown option"},
        {{"--session-ttl", "2"}, 2, "--session-ttl wants a number from 3 to 3600"},
        {{"--directory-rows", "0"}, 2, "--directory-rows"},
        {{"--limit-list", "many"}, 2, "--limit-list"},
        {{"--turn-uri", "http://relay.example.org"}, 2, "--turn-uri"},
        {{"--turn-uri", "turn:relay.example.org:3478"}, 2, "--turn-secret-file"},
        {{"--listen", "127.0.0.1:0", "--db", "/nonexistent/folder/scores.db"}, 1, "cannot open"},
        {{"--listen", "127.0.0.1:0", "--db", dir.Path() + "/scores.db", "--secret-file", shortSecret},
         1,
         "needs at least 32"},
        {{"--listen", "127.0.0.1:0", "--db", dir.Path() + "/scores.db", "--secret-file",
          "/nonexistent/secret"},
         1,
         "cannot create secret file /nonexistent/secret"},
        {{"--listen", "127.0.0.1:0", "--db", "postgresql://nobody@/scores?host=" + dir.Path(),
          "--secret-file", dir.Path() + "/secret"},
         1,
         "cannot connect to postgresql://nobody@/scores"},
        {{"--listen", busyAddress, "--db", ":memory:"}, 1, "cannot listen"},
    };
    for (const Case& c : cases) {
        std::string output;
        // On failure, the first argument and the whole output are printed to show which case
        // broke.
        EXPECT_EQ(test::RunScoreServer(c.args, output), c.status) << c.args[0] << "\n" << output;
        EXPECT_THAT(output, HasSubstr(c.output));
    }
}

} // namespace
} // namespace vv
