// vodovorot-scores: the online score table the game submits its results to,
// and the directory of sessions open to players over the internet.

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "score_server.h"
#include "server_options.h"
#include "store/score_submitter.h"

namespace {

// "%KEY%" is the only placeholder; Usage replaces it with the default key letter.
constexpr const char* kUsage = R"(Usage: vodovorot-scores [options]

The online service of the game: answers the version check, takes score
submissions and shows the table of best results at
  http://ADDR:PORT/cgi/version.pl?prg=Finnaro&show&type=0
and keeps the directory of sessions hosted for internet play:
  GET  /directory/sessions   the public sessions, one a line
  POST /directory/announce, /refresh, /withdraw   (the host)
  POST /directory/join, /peers, /relay            (players of a session)

Options:
  --config FILE       settings from FILE, one "name = value" a line named as the
                      options below without their dashes ("#" starts a comment);
                      options after it on the command line win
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
  --limit-version N   version checks one address may make a minute (default 600)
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

// The text is split around the first "%KEY%", and at + 5 skips its five characters, so the
// placeholder must stay in kUsage.
std::string Usage() {
    const std::string_view text = kUsage;
    const std::size_t at = text.find("%KEY%");
    std::string out(text.substr(0, at));
    out += vv::DefaultScoreKey();
    out += text.substr(at + 5);
    return out;
}

// Status 2 marks a command-line error, distinct from the 1 returned when starting or running
// fails.
int Fail(const std::string& message) {
    std::cerr << "vodovorot-scores: " << message << "\nTry --help.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    vv::ScoreServerOptions defaults;
    defaults.key = vv::DefaultScoreKey();
    // The arguments after the program name. The defaults already carry the built-in key letter,
    // which parsed options may replace.
    const vv::ServerArguments parsed = vv::ParseServerArguments({argv + 1, argv + argc}, defaults);
    if (parsed.help) {
        std::cout << Usage();
        return 0;
    }
    // A parse error wins only when --help was not asked for.
    if (!parsed.error.empty()) return Fail(parsed.error);
    const vv::ScoreServerOptions& options = parsed.options;

    // Stop signals are taken by one thread only, so shutdown runs outside any signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread is made, so every thread started later inherits the mask, and the
    // signals wait pending until sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a socket the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    try {
        vv::ScoreServer server(options, std::cerr);
        // Returns the port actually bound, which is a real number even when port 0 asked for a
        // free one; a negative value means the bind failed.
        const int port = server.Bind();
        if (port < 0) {
            std::cerr << "vodovorot-scores: cannot listen on " << options.host << ':' << options.port << '\n';
            return 1;
        }
        // std::endl flushes, so anyone reading standard output sees the line as soon as the server
        // is ready.
        std::cout << "listening on " << options.host << ':' << port << std::endl;
        // The stopper sleeps in sigwait until SIGINT or SIGTERM arrives, then calls Stop, which
        // makes Run return on the main thread.
        std::thread stopper([&server, stopSignals] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            server.Stop();
        });
        const bool ok = server.Run();
        // Run may also end on its own (a failed accept); wake the stopper so it can be joined.
        if (stopper.joinable()) {
            // SIGTERM is blocked in every thread, so it only completes the stopper's sigwait and
            // never runs a default handler. The stopper then calls Stop and can be joined.
            pthread_kill(stopper.native_handle(), SIGTERM);
            stopper.join();
        }
        // Exit 0 only when Run reports success.
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Anything thrown while building or running the server ends the process with status 1 and
        // the exception's message.
        std::cerr << "vodovorot-scores: " << e.what() << '\n';
        return 1;
    }
}
