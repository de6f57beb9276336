// The score server's parts on their own, with the clock in the test's hand:
// signed tokens, the secret file, per-address limits, and the stores' spent-token book.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "rate_limit.h"
#include "score_store.h"
#include "score_token.h"
#include "secret_file.h"
#include "store/score_record.h"
#include "support/postgres_cluster.h"
#include "support/score_server_process.h"

#define VV_FUZZ_SEEDS_ONLY
#include "../fuzz/scores_server_input.cpp"

namespace vv {
namespace {

using ::testing::HasSubstr;

const std::string kSecret(40, 's');
constexpr int64_t kIssued = 1'800'000'000, kLifetime = 3600;

TEST(ScoreToken, VerifiesOnlyWithinItsLifetime) {
    const TokenSigner signer(kSecret);
    const std::string token = signer.Issue(kIssued);
    EXPECT_EQ(token.size(), TokenSigner::kTokenLength);
    struct Case {
        int64_t now;
        bool good;
    } cases[] = {
        {kIssued, true},
        {kIssued + kLifetime, true},
        {kIssued + kLifetime + 1, false},
        // Another process's clock may run a little ahead of ours, not far.
        {kIssued - kTokenClockSkew, true},
        {kIssued - kTokenClockSkew - 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(signer.Verify(token, c.now, kLifetime).has_value(), c.good) << c.now - kIssued;
    EXPECT_EQ(signer.Verify(token, kIssued + 5, kLifetime), kIssued);
    // The issue time is kept in 32 bits; a token issued just before they wrap (in 2106) stays good after.
    const int64_t wrap = int64_t(1) << 32;
    EXPECT_EQ(signer.Verify(signer.Issue(wrap - 10), wrap + 10, kLifetime), wrap - 10);
}

TEST(ScoreToken, AnyChangeOrOtherSecretIsRefused) {
    const TokenSigner signer(kSecret);
    const std::string token = signer.Issue(kIssued);
    for (std::size_t i = 0; i < token.size(); ++i) {
        std::string changed = token;
        changed[i] = changed[i] == kRecordAlphabet[0] ? kRecordAlphabet[1] : kRecordAlphabet[0];
        EXPECT_FALSE(signer.Verify(changed, kIssued, kLifetime)) << i;
    }
    EXPECT_FALSE(TokenSigner(std::string(40, 't')).Verify(token, kIssued, kLifetime));
    for (const std::string& bad : {token.substr(1), token + "A", std::string(32, 'A'), std::string(32, 'a'),
                                   std::string(32, 'I'), std::string()})
        EXPECT_FALSE(signer.Verify(bad, kIssued, kLifetime)) << bad;
}

TEST(ScoreToken, FitsTheRecordTheGameSends) {
    const TokenSigner signer(kSecret);
    const std::string a = signer.Issue(kIssued), b = signer.Issue(kIssued);
    EXPECT_NE(a, b); // same second, different nonce
    // The same time and nonce give the same token: the signature is all that changes nothing.
    const std::array<uint8_t, TokenSigner::kNonceBytes> nonce{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(signer.Issue(kIssued, nonce), signer.Issue(kIssued, nonce));
    const auto record = ParseScoreRecord(BuildScoreRecord("Name", 5, 'F', a, "add"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->token, a);
    EXPECT_EQ(FifthField("OK|1.0|0|0|" + a + "|"), a);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SecretFile, MadeOnceThenRead) {
    test::TempDir dir;
    const std::string path = dir.Path() + "/scores.db.secret";
    const Secret made = LoadOrCreateSecret(path);
    EXPECT_TRUE(made.created);
    EXPECT_FALSE(made.othersCanRead);
    EXPECT_EQ(made.bytes.size(), 64u);
    EXPECT_EQ(made.bytes.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(ReadAll(path), made.bytes + "\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const Secret read = LoadOrCreateSecret(path);
    EXPECT_FALSE(read.created);
    EXPECT_EQ(read.bytes, made.bytes);

    // An operator's own secret, with the line end an editor adds, is taken as it is.
    const std::string own = dir.Path() + "/own";
    std::ofstream(own) << std::string(32, 'x') << " \r\n";
    chmod(own.c_str(), 0644);
    const Secret ownRead = LoadOrCreateSecret(own);
    EXPECT_EQ(ownRead.bytes, std::string(32, 'x'));
    EXPECT_TRUE(ownRead.othersCanRead);

    std::ofstream(dir.Path() + "/short") << std::string(31, 'x') << "\n";
    EXPECT_THROW(LoadOrCreateSecret(dir.Path() + "/short"), SecretFileError);
    EXPECT_THROW(LoadOrCreateSecret(dir.Path()), SecretFileError);
    EXPECT_THROW(LoadOrCreateSecret(dir.Path() + "/missing/secret"), SecretFileError);
}

TEST(SecretFile, ProcessesStartingTogetherShareOneSecret) {
    constexpr int kStarters = 8;
    for (int round = 0; round < 5; ++round) {
        test::TempDir dir;
        const std::string path = dir.Path() + "/secret";
        std::vector<Secret> got(kStarters);
        std::vector<std::thread> starters;
        for (int i = 0; i < kStarters; ++i)
            starters.emplace_back([&, i] { got[std::size_t(i)] = LoadOrCreateSecret(path); });
        for (auto& t : starters)
            t.join();
        int created = 0;
        for (const Secret& s : got) {
            EXPECT_EQ(s.bytes, got[0].bytes);
            created += int(s.created);
        }
        EXPECT_EQ(created, 1);
        // No half-made temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

std::vector<std::string> Lines(const RateLimiter::Verdict& v) {
    return v.logLines;
}
using Log = std::vector<std::string>;

TEST(RateLimit, AMinutesAllowanceThenAnEvenTrickle) {
    RateLimiter limiter("version checks", 60);
    const std::string a = "192.0.2.1";
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(limiter.Take(a, 100).allowed) << i;
    RateLimiter::Verdict v = limiter.Take(a, 100);
    EXPECT_FALSE(v.allowed);
    EXPECT_EQ(v.retryAfter, 1);
    EXPECT_EQ(Lines(v), Log{"limit: 192.0.2.1 over 60 version checks a minute; refusing"});
    // Another address has its own allowance.
    EXPECT_TRUE(limiter.Take("192.0.2.2", 100.5).allowed);

    // A flood gets one request a second through, and one line a minute in the log.
    int allowed = 0, lines = 0;
    for (double t = 100.25; t <= 160; t += 0.25) {
        v = limiter.Take(a, t);
        allowed += int(v.allowed);
        lines += int(v.logLines.size());
    }
    EXPECT_EQ(allowed, 60);
    EXPECT_EQ(lines, 0);
    v = limiter.Take(a, 160.25);
    EXPECT_FALSE(v.allowed);
    EXPECT_EQ(Lines(v),
              Log{"limit: 192.0.2.1 still over 60 version checks a minute; 181 refused in the last 60 s"});

    // After a quiet minute the spell ends, with its count.
    v = limiter.Take(a, 221);
    EXPECT_TRUE(v.allowed);
    EXPECT_EQ(Lines(v), Log{"limit: 192.0.2.1 back under 60 version checks a minute after 182 refused"});

    RateLimiter off("submissions", 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(off.Take(a, 0).allowed);
}

TEST(RateLimit, RemembersBoundedAddresses) {
    RateLimiter limiter("table pages", 2, 2);
    EXPECT_TRUE(limiter.Take("a", 0).allowed);
    EXPECT_TRUE(limiter.Take("b", 0).allowed);
    // A third address cannot be tracked while the others are busy; it is let through and said so once.
    RateLimiter::Verdict v = limiter.Take("c", 1);
    EXPECT_TRUE(v.allowed);
    EXPECT_EQ(Lines(v), Log{"limit: 2 addresses tracked for table pages; newer ones go unlimited"});
    EXPECT_TRUE(limiter.Take("d", 1).logLines.empty());
    EXPECT_EQ(limiter.Tracked(), 2u);
    // Once their allowance is whole again they are forgotten and make room.
    limiter.Take("c", 120);
    EXPECT_EQ(limiter.Tracked(), 1u);
}

TEST(RateLimit, ClientAddress) {
    const std::vector<std::string> proxy{"127.0.0.1"};
    struct Case {
        std::string peer, forwardedFor, expected;
    } cases[] = {
        {"192.0.2.1", "", "192.0.2.1"},
        {"192.0.2.1", "203.0.113.5", "192.0.2.1"}, // not our proxy: the header is the client's word
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "203.0.113.5", "203.0.113.5"},
        {"127.0.0.1", "10.0.0.1, 203.0.113.5", "203.0.113.5"},
        {"127.0.0.1", "203.0.113.5 , garbage", "127.0.0.1"},
        {"::ffff:127.0.0.1", "203.0.113.5", "203.0.113.5"},
        {"::ffff:192.0.2.1", "", "192.0.2.1"},
        // One subscriber holds a whole /64.
        {"2001:db8:1:2:3:4:5:6", "", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2::99", "", "2001:db8:1:2::/64"},
        {"127.0.0.1", "2001:db8:a:b::1", "2001:db8:a:b::/64"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientAddress(c.peer, c.forwardedFor, proxy), c.expected)
            << c.peer << " / " << c.forwardedFor;
}

TEST(ScoresServerFuzz, SeedsAndTheirMutations) {
    const std::string token = TokenSigner(std::string(40, 'k')).Issue(1'800'000'000);
    std::vector<std::string> seeds{token, "203.0.113.5", "10.0.0.1, 2001:db8::1", "::ffff:1.2.3.4", ""};
    for (std::size_t i = 0; i < token.size(); ++i)
        for (char c : {'A', '9', 'a', '\0', ',', ':'}) {
            std::string m = token;
            m[i] = c;
            seeds.push_back(m);
        }
    for (const std::string& s : seeds)
        fuzz::ScoresServerInputOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The book of spent tokens, the same on both stores.
void SpentTokensAreKeptUntilTheyExpire(ScoreStore& store) {
    ScoreRecord record;
    record.name = "Fish";
    record.score = 10;
    record.key = 'F';
    record.token = "TOKEN";
    EXPECT_EQ(store.Store(record, 50, 100), StoreResult::Stored);
    EXPECT_EQ(store.Store(record, 51, 100), StoreResult::TokenSpent);
    store.ForgetSpent(100); // not yet expired at 100
    EXPECT_EQ(store.Store(record, 52, 100), StoreResult::TokenSpent);
    store.ForgetSpent(101);
    record.score = 20;
    EXPECT_EQ(store.Store(record, 53, 200), StoreResult::Stored);
    const auto top = store.Top(10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].score, 20u);
    EXPECT_EQ(top[0].time, 53);
    EXPECT_EQ(top[1].score, 10u);
}

TEST(ScoreStores, SpentTokensAreKeptUntilTheyExpire) {
    test::TempDir dir;
    SpentTokensAreKeptUntilTheyExpire(*OpenScoreStore(dir.Path() + "/scores.db"));
    test::PostgresCluster cluster;
    SpentTokensAreKeptUntilTheyExpire(*OpenScoreStore(cluster.Url()));
}

} // namespace
} // namespace vv
