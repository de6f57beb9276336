/*
 * Serves the game's score protocol and a host directory over HTTP with cpp-httplib. Requests to
 * the CGI path are sorted by their query flags into version checks, submissions and table pages.
 * Each kind first passes through its own per-address RateLimiter. Directory paths go to
 * DirectoryService. A version check hands out a token signed by TokenSigner, and a submission must
 * bring back one that verifies before the store spends it along with the score. Every log write
 * takes logMutex_, so lines from request threads never interleave.
 */
#include "score_server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

#include "secret_file.h"
#include "store/score_record.h"
#include "table_page.h"

namespace vv {

namespace {

constexpr const char* kScript = "/cgi/version.pl";
constexpr const char* kServerVersion = "1.0";
// A whole record of the longest fields is under 200 letters; anything far longer is not from the game.
constexpr std::size_t kMaxInf = 512;
// Logged URLs are cut to this many bytes plus an ellipsis.
constexpr std::size_t kMaxLoggedTarget = 160;

// Each process clears out expired spent tokens at most this often: often enough that each sweep is short.
constexpr int64_t kForgetEvery = 10;

// Wall-clock seconds since 1970, used for token times and stored scores; rate limits use
// SteadySeconds instead, which clock changes do not move.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The game's queries mix bare flags ("version", "hs", "show") with key=value pairs.
struct Query {
    // Linear scans; with a repeated key the first one wins, and value gives empty text both for a
    // bare flag and for a missing key.
    bool has(std::string_view key) const {
        for (const auto& [k, v] : items)
            if (k == key) return true;
        return false;
    }
    std::string value(std::string_view key) const {
        for (const auto& [k, v] : items)
            if (k == key) return v;
        return {};
    }
    std::vector<std::pair<std::string, std::string>> items;
};

// Splits after the first ? on & and then on the first =, without percent-decoding:
// ?prg=Finnaro&show&type=0 gives (prg, Finnaro), (show, empty), (type, 0). An empty piece between
// two & becomes an empty key.
Query ParseQuery(std::string_view target) {
    Query q;
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return q;
    std::string_view rest = target.substr(mark + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        const std::size_t eq = item.find('=');
        q.items.emplace_back(std::string(item.substr(0, eq)),
                             eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return q;
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    // The body is ERROR|why|, whatever the status.
    res.set_content("ERROR|" + why + "|", "text/plain");
}

std::string UtcStamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

} // namespace

// No path is derived for a PostgreSQL URL, an in-memory database or no database; an empty result
// makes the constructor keep the secret in memory.
std::string DefaultSecretFile(const std::string& db) {
    if (IsPostgresUrl(db) || db == ":memory:" || db.empty()) return {};
    return db + ".secret";
}

ScoreServer::ScoreServer(ScoreServerOptions options, std::ostream& log)
    : options_(std::move(options)), log_(log), store_(OpenScoreStore(options_.db)),
      versionLimit_("version checks", options_.versionChecksPerMinute),
      submissionLimit_("submissions", options_.submissionsPerMinute),
      pageLimit_("table pages", options_.pagesPerMinute), http_(std::make_unique<httplib::Server>()) {
    const std::string secretFile =
        options_.secretFile.empty() ? DefaultSecretFile(options_.db) : options_.secretFile;
    std::string secretBytes;
    if (secretFile.empty()) {
        // Every process must verify tokens the others issued, which needs one secret read from a
        // file; a secret kept in memory would differ per process.
        if (IsPostgresUrl(options_.db))
            throw SecretFileError("a PostgreSQL store wants --secret-file, shared by every server process");
        // Tokens signed with it stop verifying once the process ends.
        secretBytes = EphemeralSecret();
        LogLine("secret: kept in memory only, like the database");
    } else {
        const Secret secret = LoadOrCreateSecret(secretFile);
        secretBytes = secret.bytes;
        LogLine("secret: " + secretFile + (secret.created ? " (made now)" : ""));
        if (secret.othersCanRead)
            LogLine("warning: others can read " + secretFile + "; whoever reads it can forge tokens");
    }
    signer_ = std::make_unique<TokenSigner>(secretBytes);
    std::optional<std::string> turnSecret;
    if (!options_.turnSecretFile.empty()) {
        const Secret secret = LoadOrCreateSecret(options_.turnSecretFile);
        turnSecret = secret.bytes;
        LogLine("relay secret: " + options_.turnSecretFile + (secret.created ? " (made now)" : ""));
        if (secret.othersCanRead)
            LogLine("warning: others can read " + options_.turnSecretFile +
                    "; whoever reads it can use the relay");
    }
    // The directory gets the token secret as well, and the relay secret only when a file was
    // named.
    directory_ = std::make_unique<DirectoryService>(options_.directory, OpenSessionDirectory(options_.db),
                                                    secretBytes, std::move(turnSecret));
    LogLine("store: " + store_->Describe());
    auto limit = [](const RateLimiter& l) {
        return (l.PerMinute() > 0 ? std::to_string(l.PerMinute()) : std::string("unlimited")) + " " +
               l.What();
    };
    LogLine("limits per address and minute: " + limit(versionLimit_) + ", " + limit(submissionLimit_) + ", " +
            limit(pageLimit_));
    for (const std::string& line : directory_->Describe())
        LogLine(line);

    // The game's score requests are GETs; a directory form is well under this.
    http_->set_payload_max_length(4096);
    // A reply goes out in more than one write; without this the second waits for the
    // client's delayed acknowledgement, and a kept connection answers every 40 ms at best.
    http_->set_tcp_nodelay(true);
    http_->Get(kScript, [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    auto directory = [this](const httplib::Request& req, httplib::Response& res) {
        HandleDirectory(req, res);
    };
    http_->Get(kDirectoryListPath, directory);
    for (const char* path : {kDirectoryAnnouncePath, kDirectoryRefreshPath, kDirectoryWithdrawPath,
                             kDirectoryJoinPath, kDirectoryPeersPath, kDirectoryRelayPath})
        http_->Post(path, directory);
    http_->Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(std::string(kScript) + "?prg=Finnaro&show&type=0");
    });
    // Any exception a handler throws is logged with its message and answered with 500 and
    // ERROR|server|.
    http_->set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            LogLine("error: " + what);
            Refuse(res, 500, "server");
        });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::Bind() {
    // Port 0 asks for any free port and returns the one bound; a fixed port is returned as it is,
    // or -1 when binding fails.
    if (options_.port == 0) return http_->bind_to_any_port(options_.host);
    return http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

bool ScoreServer::Run() {
    // Blocks serving requests until Stop is called; Bind must have succeeded first.
    return http_->listen_after_bind();
}

void ScoreServer::Stop() {
    http_->stop();
}

void ScoreServer::Handle(const httplib::Request& req, httplib::Response& res) {
    const Query q = ParseQuery(req.target);
    // The program check comes before the rate limits, so requests for another program are refused
    // without spending any allowance.
    if (q.value("prg") != "Finnaro") return Refuse(res, 400, "unknown program");
    const std::string address = Address(req);
    // Flags are tested in this order, so a query carrying both version and hs counts only as a
    // version check; each kind spends from its own limiter.
    if (q.has("version")) {
        if (Admit(versionLimit_, address, res)) VersionCheck(res);
    } else if (q.has("hs")) {
        if (Admit(submissionLimit_, address, res)) Submission(q.value("inf"), res);
    } else if (q.has("show") && q.value("type") == "0") {
        if (Admit(pageLimit_, address, res)) TablePage(res);
    } else {
        Refuse(res, 400, "unknown request");
    }
}

void ScoreServer::HandleDirectory(const httplib::Request& req, httplib::Response& res) {
    // Unlike the score requests, the directory is given the whole host address rather than the /64
    // key.
    const std::string host =
        ClientHost(req.remote_addr, req.get_header_value("X-Forwarded-For"), options_.trustedProxies);
    DirectoryReply reply = directory_->Handle(req.path, req.body, host, Now(), SteadySeconds());
    for (const std::string& line : reply.logLines)
        LogLine(line);
    res.status = reply.status;
    if (reply.retryAfter > 0) res.set_header("Retry-After", std::to_string(reply.retryAfter));
    // Listings change by the second, and replies to a host carry its secret.
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply.body, "text/plain; charset=utf-8");
}

// A refusal the game takes as any failed request: an error status and no "OK".
bool ScoreServer::Admit(RateLimiter& limiter, const std::string& address, httplib::Response& res) {
    // Lines from the limiter are logged after Take has released its lock.
    const RateLimiter::Verdict v = limiter.Take(address, SteadySeconds());
    for (const std::string& line : v.logLines)
        LogLine(line);
    if (v.allowed) return true;
    res.set_header("Retry-After", std::to_string(v.retryAfter));
    Refuse(res, 429, "busy");
    return false;
}

void ScoreServer::VersionCheck(httplib::Response& res) {
    // Issuing writes nothing: the token carries its own time, signed.
    res.set_content(std::string("OK|") + kServerVersion + "|0|0|" + signer_->Issue(Now()) + "|",
                    "text/plain");
}

void ScoreServer::Submission(const std::string& inf, httplib::Response& res) {
    // The length bound is checked before decoding, so oversized input is rejected before any
    // decoding work.
    if (inf.empty() || inf.size() > kMaxInf) return Refuse(res, 400, "bad record");
    const std::optional<std::string> bytes = DecodeRecord(inf);
    if (!bytes) return Refuse(res, 400, "bad record");
    const std::optional<ScoreRecord> record = ParseScoreRecord(*bytes);
    if (!record) return Refuse(res, 400, "bad record");
    // Malformed input gets 400; a wrong key and then a failed signature or age check get 403. All
    // of these are decided before the store is touched.
    if (record->key != options_.key) return Refuse(res, 403, "bad key");
    const int64_t now = Now();
    const std::optional<int64_t> issued = signer_->Verify(record->token, now, options_.tokenLifetime);
    if (!issued) return Refuse(res, 403, "bad token");
    // The expiry passed is the moment the token stops verifying, issued plus the lifetime;
    // ForgetSpent keeps a spent row until that moment and the clock skew have passed.
    const StoreResult stored = store_->Store(*record, now, *issued + options_.tokenLifetime);
    // Runs whether or not the score was stored.
    ForgetExpiredTokens(now);
    // A token already spent is refused exactly like a forged one.
    if (stored != StoreResult::Stored) return Refuse(res, 403, "bad token");
    res.set_content("OK|", "text/plain");
}

void ScoreServer::ForgetExpiredTokens(int64_t now) {
    int64_t last = lastForget_.load();
    // Within one process, of several requests arriving after the ten seconds are up, only the one
    // whose compare-exchange succeeds deletes; the others return at once.
    if (now - last < kForgetEvery || !lastForget_.compare_exchange_strong(last, now)) return;
    try {
        // A process whose clock runs behind ours may still take a token a little past its expiry.
        store_->ForgetSpent(now - kTokenClockSkew);
    } catch (const std::exception& e) {
        // The result is stored already; old rows simply wait for the next round.
        LogLine(std::string("error: forgetting spent tokens: ") + e.what());
    }
}

std::string ScoreServer::Address(const httplib::Request& req) const {
    return ClientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), options_.trustedProxies);
}

void ScoreServer::TablePage(httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    // no-cache makes caches revalidate before reusing the page, so new scores show up.
    res.set_content(RenderTablePage(store_->Top(options_.top)), "text/html; charset=utf-8");
}

void ScoreServer::Log(const httplib::Request& req, const httplib::Response& res) {
    // A flood must not fill the disk: its refusals are counted in the limit's own lines instead.
    if (res.status == 429) return;
    std::string target =
        req.target.size() > kMaxLoggedTarget ? req.target.substr(0, kMaxLoggedTarget) + "..." : req.target;
    // Whatever a client put in the URL must not forge or break log lines.
    for (char& c : target)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    std::lock_guard lock(logMutex_);
    // The address logged is the rate-limit key, so IPv6 clients appear by their /64 network.
    log_ << UtcStamp() << ' ' << Address(req) << ' ' << req.method << ' ' << target << ' ' << res.status
         << ' ' << res.body.size() << '\n'
         << std::flush;
}

void ScoreServer::LogLine(const std::string& line) {
    std::lock_guard lock(logMutex_);
    // Each line is written and flushed under the lock, so free-standing lines never mix with
    // request lines.
    log_ << UtcStamp() << ' ' << line << '\n' << std::flush;
}

} // namespace vv
