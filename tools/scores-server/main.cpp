// vodovorot-scores: the online score table the game submits its results to,
// and the directory of sessions open to players over the internet.

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "rate_limit.h"
#include "score_server.h"
#include "store/score_submitter.h"

namespace {

constexpr const char* kUsage = R"(Usage: vodovorot-scores [options]

The online service of the game: answers the version check, takes score
submissions and shows the table of best results at
  http://ADDR:PORT/cgi/version.pl?prg=Finnaro&show&type=0
and keeps the directory of sessions hosted for internet play:
  GET  /directory/sessions   the public sessions, one a line
  POST /directory/announce, /refresh, /withdraw   (the host)
  POST /directory/join, /peers, /relay            (players of a session)

Options:
  --listen ADDR:PORT  address to listen on (default 127.0.0.1:8631; port 0 picks a free one)
  --db PATH           SQLite file of results, created on first start (default scores.db)
  --db postgresql://USER@HOST/DBNAME
                      a PostgreSQL database instead, which several server processes
                      may share (libpq URL; the tables are made on first start)
  --secret-file PATH  secret that signs version-check tokens, made on first start
                      when missing (default: the SQLite file's name + ".secret";
                      required with PostgreSQL). Every process of one table must
                      share it; keep it readable by the server only.
  --key L             key letter submissions must carry, one capital letter (default %KEY%)
  --top N             rows on the table page, 1 to 10000 (default 100)
  --limit-version N   version checks one address may make a minute (default 120)
  --limit-submit N    submissions one address may make a minute (default 30)
  --limit-page N      table pages one address may load a minute (default 600)
                      A limit of 0 turns it off. An address over a limit gets
                      "429 Too Many Requests"; IPv6 addresses count by /64.
  --session-ttl N     seconds a session stays listed without its host's refresh,
                      3 to 3600 (default 60); hosts refresh every third of it
  --directory-rows N  sessions in one listing at most, 1 to 10000 (default 200)
  --directory-per-address N
                      live sessions one address may announce, 1 to 10000 (default 8)
  --directory-max N   live sessions in all, 1 to 1000000 (default 20000)
  --limit-directory N announcements, refreshes, joins and other directory changes
                      one address may make a minute (default 120)
  --limit-list N      session lists one address may fetch a minute (default 600)
  --turn-secret-file PATH
                      the shared secret of a TURN relay (coturn's static-auth-secret,
                      at least 32 bytes; made on first start when missing). With it
                      players of a session get relay credentials from /directory/relay
  --turn-uri URI      where players find that relay, e.g. turn:relay.example.org:3478;
                      may be given more than once
  --turn-ttl N        seconds relay credentials stay good, 60 to 86400 (default 600)
  --trust-proxy ADDR  a reverse proxy at ADDR names the client in X-Forwarded-For
                      (its last entry); may be given more than once
  --help              this text

On start it prints "listening on ADDR:PORT" on standard output. Every request
is logged as one line on standard error, but for those refused over a limit:
an address going over, staying over and coming back under is logged instead.
SIGINT or SIGTERM stop it.
)";

std::string Usage() {
    const std::string_view text = kUsage;
    const std::size_t at = text.find("%KEY%");
    std::string out(text.substr(0, at));
    out += vv::DefaultScoreKey();
    out += text.substr(at + 5);
    return out;
}

int Fail(const std::string& message) {
    std::cerr << "vodovorot-scores: " << message << "\nTry --help.\n";
    return 2;
}

bool ParseListen(std::string spec, std::string& host, int& port) {
    const std::size_t colon = spec.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = spec.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string digits = spec.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port <= 65535;
}

bool ParseCount(const std::string& text, int max, int& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(text);
    if (n > max) return false;
    out = n;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    vv::ScoreServerOptions options;
    options.key = vv::DefaultScoreKey();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage();
            return 0;
        } else if (arg == "--listen") {
            if (!value(v) || !ParseListen(v, options.host, options.port))
                return Fail("--listen wants ADDR:PORT");
        } else if (arg == "--db") {
            if (!value(v) || v.empty()) return Fail("--db wants a file path or a postgresql:// URL");
            options.db = v;
        } else if (arg == "--secret-file") {
            if (!value(v) || v.empty()) return Fail("--secret-file wants a file path");
            options.secretFile = v;
        } else if (arg == "--limit-version" || arg == "--limit-submit" || arg == "--limit-page") {
            int limit = 0;
            if (!value(v) || !ParseCount(v, 1000000, limit))
                return Fail(arg + " wants a number from 0 to 1000000");
            (arg == "--limit-version"  ? options.versionChecksPerMinute
             : arg == "--limit-submit" ? options.submissionsPerMinute
                                       : options.pagesPerMinute) = limit;
        } else if (arg == "--limit-directory" || arg == "--limit-list") {
            int limit = 0;
            if (!value(v) || !ParseCount(v, 1000000, limit))
                return Fail(arg + " wants a number from 0 to 1000000");
            (arg == "--limit-directory" ? options.directory.changesPerMinute
                                        : options.directory.listsPerMinute) = limit;
        } else if (arg == "--session-ttl" || arg == "--directory-rows" || arg == "--directory-per-address" ||
                   arg == "--directory-max" || arg == "--turn-ttl") {
            struct Range {
                int min, max;
                int* out;
            } r = arg == "--session-ttl"      ? Range{3, 3600, &options.directory.sessionTtl}
                  : arg == "--directory-rows" ? Range{1, 10000, &options.directory.rows}
                  : arg == "--directory-max"  ? Range{1, 1000000, &options.directory.maxSessions}
                  : arg == "--turn-ttl"       ? Range{60, 86400, &options.directory.turnTtl}
                                              : Range{1, 10000, &options.directory.perAddress};
            int n = 0;
            if (!value(v) || !ParseCount(v, r.max, n) || n < r.min)
                return Fail(arg + " wants a number from " + std::to_string(r.min) + " to " +
                            std::to_string(r.max));
            *r.out = n;
        } else if (arg == "--turn-secret-file") {
            if (!value(v) || v.empty()) return Fail("--turn-secret-file wants a file path");
            options.turnSecretFile = v;
        } else if (arg == "--turn-uri") {
            if (!value(v) ||
                !(v.rfind("turn:", 0) == 0 || v.rfind("turns:", 0) == 0 || v.rfind("stun:", 0) == 0) ||
                v.find_first_of(" \t\r\n") != std::string::npos)
                return Fail("--turn-uri wants a turn:, turns: or stun: URI");
            options.directory.turnUris.push_back(v);
        } else if (arg == "--trust-proxy") {
            if (!value(v) || vv::NormalAddress(v).empty()) return Fail("--trust-proxy wants an IP address");
            options.trustedProxies.push_back(vv::NormalAddress(v));
        } else if (arg == "--key") {
            if (!value(v) || v.size() != 1 || v[0] < 'A' || v[0] > 'Z')
                return Fail("--key wants one capital letter");
            options.key = v[0];
        } else if (arg == "--top") {
            if (!value(v) || !ParseCount(v, 10000, options.top) || options.top < 1)
                return Fail("--top wants a number from 1 to 10000");
        } else {
            return Fail("unknown option " + arg);
        }
    }
    if (!options.directory.turnUris.empty() && options.turnSecretFile.empty())
        return Fail("--turn-uri wants --turn-secret-file, the secret the relay shares");
    if (vv::IsPostgresUrl(options.db) && options.secretFile.empty())
        return Fail("--db postgresql://... wants --secret-file, one file every server process shares");

    // Stop signals are taken by one thread only, so shutdown runs outside any signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        vv::ScoreServer server(options, std::cerr);
        const int port = server.Bind();
        if (port < 0) {
            std::cerr << "vodovorot-scores: cannot listen on " << options.host << ':' << options.port << '\n';
            return 1;
        }
        std::cout << "listening on " << options.host << ':' << port << std::endl;
        std::thread stopper([&server, stopSignals] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            server.Stop();
        });
        const bool ok = server.Run();
        // Run may also end on its own (a failed accept); wake the stopper so it can be joined.
        if (stopper.joinable()) {
            pthread_kill(stopper.native_handle(), SIGTERM);
            stopper.join();
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "vodovorot-scores: " << e.what() << '\n';
        return 1;
    }
}
