#include "score_server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <random>

#include "store/score_record.h"
#include "table_page.h"

namespace vv {

namespace {

constexpr const char* kScript = "/cgi/version.pl";
constexpr const char* kServerVersion = "1.0";
constexpr std::size_t kTokenLength = 24;
// A whole record of the longest fields is under 200 letters; anything far longer is not from the game.
constexpr std::size_t kMaxInf = 512;
constexpr std::size_t kMaxLoggedTarget = 160;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string NewToken() {
    static constexpr std::string_view kChars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy; // the kernel's generator: tokens must not be guessable from earlier ones
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string token;
    for (std::size_t i = 0; i < kTokenLength; ++i)
        token += kChars[pick(entropy)];
    return token;
}

// The game's queries mix bare flags ("version", "hs", "show") with key=value pairs.
struct Query {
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

ScoreServer::ScoreServer(ScoreServerOptions options, std::ostream& log)
    : options_(std::move(options)), log_(log), db_(options_.dbPath),
      http_(std::make_unique<httplib::Server>()) {
    http_->set_payload_max_length(4096); // the game only ever sends GETs
    http_->Get(kScript, [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    http_->Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(std::string(kScript) + "?prg=Finnaro&show&type=0");
    });
    http_->set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            {
                std::lock_guard lock(logMutex_);
                log_ << UtcStamp() << " error: " << what << '\n' << std::flush;
            }
            Refuse(res, 500, "server");
        });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::Bind() {
    if (options_.port == 0) return http_->bind_to_any_port(options_.host);
    return http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

bool ScoreServer::Run() {
    return http_->listen_after_bind();
}

void ScoreServer::Stop() {
    http_->stop();
}

void ScoreServer::Handle(const httplib::Request& req, httplib::Response& res) {
    const Query q = ParseQuery(req.target);
    if (q.value("prg") != "Finnaro") return Refuse(res, 400, "unknown program");
    if (q.has("version")) return VersionCheck(res);
    if (q.has("hs")) return Submission(q.value("inf"), res);
    if (q.has("show") && q.value("type") == "0") return TablePage(res);
    Refuse(res, 400, "unknown request");
}

void ScoreServer::VersionCheck(httplib::Response& res) {
    const std::string token = NewToken();
    db_.IssueToken(token, Now(), options_.tokenLifetime);
    res.set_content(std::string("OK|") + kServerVersion + "|0|0|" + token + "|", "text/plain");
}

void ScoreServer::Submission(const std::string& inf, httplib::Response& res) {
    if (inf.empty() || inf.size() > kMaxInf) return Refuse(res, 400, "bad record");
    const std::optional<std::string> bytes = DecodeRecord(inf);
    if (!bytes) return Refuse(res, 400, "bad record");
    const std::optional<ScoreRecord> record = ParseScoreRecord(*bytes);
    if (!record) return Refuse(res, 400, "bad record");
    if (record->key != options_.key) return Refuse(res, 403, "bad key");
    if (db_.Store(*record, Now(), options_.tokenLifetime) != StoreResult::Stored)
        return Refuse(res, 403, "bad token");
    res.set_content("OK|", "text/plain");
}

void ScoreServer::TablePage(httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    res.set_content(RenderTablePage(db_.Top(options_.top)), "text/html; charset=utf-8");
}

void ScoreServer::Log(const httplib::Request& req, const httplib::Response& res) {
    std::string target =
        req.target.size() > kMaxLoggedTarget ? req.target.substr(0, kMaxLoggedTarget) + "..." : req.target;
    // Whatever a client put in the URL must not forge or break log lines.
    for (char& c : target)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    std::lock_guard lock(logMutex_);
    log_ << UtcStamp() << ' ' << req.remote_addr << ' ' << req.method << ' ' << target << ' ' << res.status
         << ' ' << res.body.size() << '\n'
         << std::flush;
}

} // namespace vv
