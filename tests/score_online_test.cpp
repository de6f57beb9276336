#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/cp1251.h"
#include "platform/platform.h"
#include "store/http_client.h"
#include "store/score_record.h"
#include "store/score_submitter.h"
#include "store/submit_score.h"
#include "support/fake_http_server.h"
#include "support/score_server_process.h"

namespace vv {
namespace {

using test::FakeHttpServer;
using test::FakeReply;
using test::ScoreServerProcess;
using ::testing::HasSubstr;
using ::testing::Not;

// What the player would see and hear during a submission, in order.
struct Events {
    void Add(std::string e) {
        std::lock_guard lock(mutex);
        list.push_back(std::move(e));
    }
    std::vector<std::string> Get() {
        std::lock_guard lock(mutex);
        return list;
    }
    std::mutex mutex;
    std::vector<std::string> list;
};

class RecordingCanvas final : public Canvas {
  public:
    explicit RecordingCanvas(Events& events) : events_(events) {}
    void SetFont(std::string_view, int, bool) override {}
    void SetFontColor(Rgb color) override { color_ = color; }
    void SetBrushClear(bool) override {}
    void TextOut(int x, int y, std::string_view cp1251) override {
        events_.Add("text " + std::to_string(x) + "," + std::to_string(y) + (color_ == kRed ? " red " : " ") +
                    Cp1251ToUtf8(cp1251));
    }
    int TextWidth(std::string_view) override { return 0; }
    void SetPen(Rgb, int) override {}
    void Rectangle(int, int, int, int) override {}
    void Draw(int, int, SDL_Surface*) override {}

  private:
    Events& events_;
    Rgb color_;
};

class RecordingDisplay final : public Display {
  public:
    explicit RecordingDisplay(Events& events) : events_(events), canvas_(events) {}
    bool CanDraw() const override { return true; }
    SDL_Surface* Back() override { return nullptr; }
    Canvas& BackCanvas() override { return canvas_; }
    void Flip() override { events_.Add("flip"); }
    void SetFullScreen(bool) override {}
    bool IsFullScreen() const override { return false; }
    bool IsForeground() const override { return true; }
    void SetIcon(SDL_Surface*) override {}
    bool PollEvent(WindowEvent&) override { return false; }
    void WaitEvent(int) override {}

  private:
    Events& events_;
    RecordingCanvas canvas_;
};

class RecordingShell final : public Shell {
  public:
    RecordingShell(Events& events, const bool& guard) : events_(events), guard_(guard) {}
    void MessageBox(std::string_view text, std::string_view caption) override {
        events_.Add(std::string("box ") + (guard_ ? "guarded " : "unguarded ") + Cp1251ToUtf8(text));
    }
    void Open(const std::string& target) override { events_.Add("open " + target); }
    int ShowCursor(bool) override { return 0; }
    void GetCursorPos(int& x, int& y) override { x = y = 0; }
    void SetCursorPos(int, int) override {}
    void PostKeyUp(int) override {}
    bool CapsLock() const override { return false; }

  private:
    Events& events_;
    const bool& guard_;
};

// The game's side of one submission with a recording screen and shell.
struct GameSide {
    explicit GameSide(std::string url, HttpLimits limits = {})
        : submitter(std::move(url), DefaultScoreKey(), limits), display(events), shell(events, dialogGuard) {}
    bool Submit(std::string_view nameUtf8, uint32_t heldScore, std::string_view addUtf8) {
        return SubmitScoreBlocking(submitter, display, shell, dialogGuard, Utf8ToCp1251(nameUtf8), heldScore,
                                   Utf8ToCp1251(addUtf8));
    }
    Events events;
    bool dialogGuard = false;
    ScoreSubmitter submitter;
    RecordingDisplay display;
    RecordingShell shell;
};

const std::string kWaitNotice = "text 330,220 red Пожалуйста ждите...";
const std::string kFailureBox = "box guarded Не могу соедениться с сервером!";

std::string Fetch(const std::string& url) {
    HttpClient http(HttpLimits{.maxBody = 4 * 1024 * 1024});
    HttpResult r = http.Get(url);
    EXPECT_TRUE(r.ok) << url << ": " << r.error;
    return r.body;
}

std::string Page(const ScoreServerProcess& server) {
    return Fetch(ScoreTablePageUrl(server.BaseUrl()));
}

std::string Token(const ScoreServerProcess& server) {
    return FifthField(Fetch(VersionCheckUrl(server.BaseUrl())));
}

// Sends an encoded record by hand; true when the server said OK.
bool SendRaw(const ScoreServerProcess& server, std::string_view inf) {
    HttpClient http;
    HttpResult r = http.Get(SubmissionUrl(server.BaseUrl(), inf));
    return r.ok && ReplyIsOk(r.body);
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TEST(ScoreOnline, SubmittedResultAppearsEscapedOnTablePage) {
    test::TempDir dir;
    const std::string db = dir.Path() + "/scores.db";
    {
        ScoreServerProcess server({}, db);
        GameSide game(server.BaseUrl());
        // The fish holds its score XOR 1; the server must get the plain score.
        ASSERT_TRUE(game.Submit("Щука<&\"'|", 12345, "<b>Привет")) << game.submitter.LastError();
        EXPECT_EQ(game.events.Get(), (std::vector<std::string>{kWaitNotice, "flip"}));
        EXPECT_FALSE(game.dialogGuard);

        const std::string page = Page(server);
        EXPECT_THAT(page, HasSubstr(">Щука&lt;&amp;&quot;&#39;|<"));
        EXPECT_THAT(page, HasSubstr(">&lt;b&gt;Привет<"));
        EXPECT_THAT(page, HasSubstr(">12344<"));
        EXPECT_THAT(page, Not(HasSubstr("<b>")));
        EXPECT_THAT(page, HasSubstr("name=\"viewport\""));

        // One log line per request: version check, submission, table page.
        EXPECT_EQ(server.Stop(), 0);
        const std::string log = server.Log();
        EXPECT_EQ(Count(log, "\n"), 3u) << log;
        EXPECT_THAT(log, HasSubstr("GET /cgi/version.pl?version&prg=Finnaro 200"));
        EXPECT_THAT(log, HasSubstr("GET /cgi/version.pl?hs&prg=Finnaro&inf="));
        EXPECT_THAT(log, HasSubstr("GET /cgi/version.pl?prg=Finnaro&show&type=0 200"));
    }
    // The results outlive the server.
    ScoreServerProcess again({}, db);
    EXPECT_THAT(Page(again), HasSubstr(">12344<"));
}

TEST(ScoreOnline, EveryBadAnswerTakesTheFailurePath) {
    const std::string big(70 * 1024, 'K');
    struct Case {
        const char* what;
        FakeReply version, submission;
        std::size_t requests; // how far the game got
    } cases[] = {
        {"version 500", {500, "OK|1|0|0|TOKENTOKENTOKEN1|"}, {}, 1},
        {"version lower-case ok", {200, "ok|1|0|0|TOKENTOKENTOKEN1|"}, {}, 1},
        {"version error text", {200, "ERROR|"}, {}, 1},
        {"version 404", {404, "OK"}, {}, 1},
        {"version empty", {200, ""}, {}, 1},
        {"version too long", {200, "OK|" + big}, {}, 1},
        {"submission 500", {200, "OK|1|0|0|TOKENTOKENTOKEN1|"}, {500, "OK"}, 2},
        {"submission lower-case ok", {200, "OK|1|0|0|TOKENTOKENTOKEN1|"}, {200, "ok"}, 2},
        {"submission empty", {200, "OK|1|0|0|TOKENTOKENTOKEN1|"}, {200, ""}, 2},
        {"submission refused", {200, "OK|1|0|0|TOKENTOKENTOKEN1|"}, {200, "ERROR|bad token|"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpServer server([&c](const std::string& head) {
            return test::RequestTarget(head).find("?version") != std::string::npos ? c.version : c.submission;
        });
        GameSide game(server.BaseUrl());
        EXPECT_FALSE(game.Submit("Fish", 101, ""));
        EXPECT_EQ(game.events.Get(), (std::vector<std::string>{kWaitNotice, "flip", kFailureBox}));
        EXPECT_FALSE(game.dialogGuard);
        EXPECT_EQ(server.Requests().size(), c.requests);
    }
}

TEST(ScoreOnline, NoServerIsAFailure) {
    GameSide game("http://127.0.0.1:" + std::to_string(ClosedPort()));
    EXPECT_FALSE(game.Submit("Fish", 101, ""));
    EXPECT_EQ(game.events.Get().back(), kFailureBox);
}

TEST(ScoreOnline, HangingServerTimesOutAsFailure) {
    // The game's own limits: the server accepts the version check and never answers.
    {
        FakeHttpServer server([](const std::string&) { return FakeReply::Hang(); });
        ScoreSubmitter submitter(server.BaseUrl());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(submitter.Submit("Fish", 100, ""), SubmitResult::VersionCheckFailed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    }
    // The limit holds for each request, the submission too.
    {
        FakeHttpServer server([](const std::string& head) {
            if (test::RequestTarget(head).find("?version") != std::string::npos)
                return FakeReply{200, "OK|1|0|0|TOKENTOKENTOKEN1|"};
            return FakeReply::Hang();
        });
        ScoreSubmitter submitter(
            server.BaseUrl(), 'F',
            HttpLimits{.connect = std::chrono::milliseconds(500), .total = std::chrono::milliseconds(1000)});
        EXPECT_EQ(submitter.Submit("Fish", 100, ""), SubmitResult::SubmissionFailed);
    }
}

TEST(ScoreOnline, RequestsCarryFixedHeadersTokenAndCookie) {
    const std::string token = "AbCdEfGhJk1234567890";
    Events* events = nullptr;
    FakeHttpServer server([&](const std::string& head) {
        if (events) events->Add("request");
        if (test::RequestTarget(head).find("?version") != std::string::npos)
            return FakeReply{200, "OK|a|b|c|" + token + "|e|f", "Set-Cookie: sid=abc; Path=/\r\n"};
        return FakeReply{200, "OK"};
    });
    GameSide game(server.BaseUrl());
    events = &game.events;
    ASSERT_TRUE(game.Submit("Карп|", 1001, "Привет"));
    // The notice is on screen before the first request leaves.
    EXPECT_EQ(game.events.Get(), (std::vector<std::string>{kWaitNotice, "flip", "request", "request"}));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(test::RequestTarget(requests[0]), "/cgi/version.pl?version&prg=Finnaro");
    const std::string target = test::RequestTarget(requests[1]);
    const std::string prefix = "/cgi/version.pl?hs&prg=Finnaro&inf=";
    ASSERT_EQ(target.substr(0, prefix.size()), prefix);
    const auto record = DecodeRecord(target.substr(prefix.size()));
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, BuildScoreRecord(Utf8ToCp1251("Карп|"), 1000, DefaultScoreKey(), token,
                                        Utf8ToCp1251("Привет")));
    for (const std::string& head : requests) {
        EXPECT_EQ(test::HeaderValue(head, "Accept"), "text/html, */*");
        EXPECT_EQ(test::HeaderValue(head, "Content-Type"), "text/html");
        EXPECT_EQ(test::HeaderValue(head, "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    }
    EXPECT_EQ(test::HeaderValue(requests[1], "Cookie"), "sid=abc");
}

TEST(ScoreOnline, ServerAddresses) {
    struct Case {
        std::string base, version, table;
    } cases[] = {
        {"http://127.0.0.1:8631", "http://127.0.0.1:8631/cgi/version.pl?version&prg=Finnaro",
         "http://127.0.0.1:8631/cgi/version.pl?prg=Finnaro&show&type=0"},
        {"https://scores.example/", "https://scores.example/cgi/version.pl?version&prg=Finnaro",
         "https://scores.example/cgi/version.pl?prg=Finnaro&show&type=0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionCheckUrl(c.base), c.version);
        EXPECT_EQ(ScoreTablePageUrl(c.base), c.table);
        EXPECT_EQ(ScoreSubmitter(c.base).TablePageUrl(), c.table);
    }
    EXPECT_EQ(SubmissionUrl("http://h:1", "NFTGG3DF"),
              "http://h:1/cgi/version.pl?hs&prg=Finnaro&inf=NFTGG3DF");
}

TEST(ScoreServer, MalformedSubmissionsChangeNothing) {
    ScoreServerProcess server;
    const std::string token = Token(server);
    ASSERT_EQ(token.size(), 24u);
    const std::string before = Page(server);
    auto encoded = [&](std::string_view name, std::string_view score, char key, std::string_view tok) {
        std::string r = "type=0|name=" + std::string(name) + "|score=" + std::string(score) + "|key=" + key +
                        "|p=" + std::string(tok) + "|add=x|z=";
        while (r.size() % 5)
            r += '0';
        return EncodeRecord(r);
    };
    const std::string good = encoded("Good", "500", DefaultScoreKey(), token);
    std::string lower = good;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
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
        encoded("Good", "500", DefaultScoreKey(), ""),
        encoded(std::string(16, 'N'), "500", DefaultScoreKey(), token),
        std::string(600, 'A'),
    };
    for (const std::string& inf : bad)
        EXPECT_FALSE(SendRaw(server, inf)) << inf;
    HttpClient http;
    for (const char* query :
         {"?hs&prg=Other&inf=", "?hs&inf=", "?prg=Finnaro&inf=", "?prg=Finnaro&show&type=1"})
        EXPECT_FALSE(http.Get(server.BaseUrl() + "/cgi/version.pl" + query + good).ok) << query;
    EXPECT_EQ(Page(server), before);
    // None of the refusals spent the token.
    EXPECT_TRUE(SendRaw(server, good));
    EXPECT_THAT(Page(server), HasSubstr(">Good<"));
}

TEST(ScoreServer, TokenIsGoodForOneSubmission) {
    ScoreServerProcess server;
    const std::string first = Token(server), second = Token(server);
    EXPECT_NE(first, second);
    const std::string inf = EncodeRecord(BuildScoreRecord("Once", 700, DefaultScoreKey(), first, ""));
    EXPECT_TRUE(SendRaw(server, inf));
    EXPECT_FALSE(SendRaw(server, inf));
    EXPECT_EQ(Count(Page(server), ">Once<"), 1u);
    // The other token is still good.
    EXPECT_TRUE(SendRaw(server, EncodeRecord(BuildScoreRecord("Twice", 700, DefaultScoreKey(), second, ""))));
}

std::string LoadName(int client, int i) {
    std::string name = "P";
    name += std::to_string(client);
    name += 'n';
    name += std::to_string(i);
    return name;
}

TEST(ScoreServer, ParallelSubmissionsAreAllKept) {
    constexpr int kClients = 8, kEach = 15;
    ScoreServerProcess server({"--top", "1000"});
    std::vector<std::thread> clients;
    std::vector<int> failures(kClients, 0);
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            ScoreSubmitter submitter(server.BaseUrl());
            for (int i = 0; i < kEach; ++i)
                if (submitter.Submit(LoadName(t, i), 1000 * t + i, "load") != SubmitResult::Ok) ++failures[t];
        });
    }
    for (auto& c : clients)
        c.join();
    for (int t = 0; t < kClients; ++t)
        EXPECT_EQ(failures[t], 0) << "client " << t;
    const std::string page = Page(server);
    EXPECT_EQ(Count(page, "<tr><td class=\"place\">"), size_t(kClients * kEach));
    for (int t = 0; t < kClients; ++t)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(Count(page, ">" + LoadName(t, i) + "<"), 1u);
}

TEST(ScoreServer, CommandLine) {
    FakeHttpServer busy([](const std::string&) { return FakeReply{}; });
    const std::string busyAddress = "127.0.0.1:" + std::to_string(busy.Port());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    } cases[] = {
        {{"--help"}, 0, "--listen ADDR:PORT"},
        {{"--key", "f"}, 2, "--key"},
        {{"--key", "FG"}, 2, "--key"},
        {{"--listen", "nowhere"}, 2, "--listen"},
        {{"--listen", "127.0.0.1:70000"}, 2, "--listen"},
        {{"--top", "0"}, 2, "--top"},
        {{"--db"}, 2, "--db"},
        {{"--frobnicate"}, 2, "unknown option"},
        {{"--listen", "127.0.0.1:0", "--db", "/nonexistent/folder/scores.db"}, 1, "cannot open"},
        {{"--listen", busyAddress, "--db", ":memory:"}, 1, "cannot listen"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(test::RunScoreServer(c.args, output), c.status) << c.args[0] << "\n" << output;
        EXPECT_THAT(output, HasSubstr(c.output));
    }
}

} // namespace
} // namespace vv
