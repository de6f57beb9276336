/*
 * Tests the online score submission as the game sees it. A FakeHttpServer answers the version
 * check and the submission, and GameSide records what the game puts on screen as events. Every bad
 * reply, a port with no server and a server that never answers must end on the failure box. The
 * number of requests the server saw shows whether the game stopped after the version check. A good
 * exchange must carry the version reply's fifth field and its cookie into the submission, with the
 * same fixed headers on both requests. The URL builders are checked last.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "store/http_client.h"
#include "store/score_record.h"
#include "store/score_submitter.h"
#include "support/fake_http_server.h"
#include "support/score_game_side.h"

namespace vv {
namespace {

using test::FakeHttpServer;
using test::FakeReply;

using test::score_game::Events;
using test::score_game::GameSide;
using test::score_game::kFailureBox;
using test::score_game::kWaitNotice;

// Binds a loopback socket to port 0 so the system picks a free port, reads that port back with
// getsockname, then closes the socket so that nothing listens on it. The return values of bind and
// getsockname are not checked.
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

// The 70 KiB string makes the "version too long" reply far larger than any real version answer.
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
        // Each request is routed by its target: anything containing "?version" gets the case's
        // version reply, and everything else gets its submission reply.
        FakeHttpServer server([&c](const std::string& head) {
            return test::RequestTarget(head).find("?version") != std::string::npos ? c.version : c.submission;
        });
        GameSide game(server.BaseUrl());
        // Whichever request fails, the game shows the wait notice, flips it to the screen and then
        // shows the failure box, and it leaves dialogGuard cleared afterwards.
        EXPECT_FALSE(game.Submit("Fish", 101, ""));
        EXPECT_EQ(game.events.Get(), (std::vector<std::string>{kWaitNotice, "flip", kFailureBox}));
        EXPECT_FALSE(game.dialogGuard);
        // One request means the game gave up after the version check. Two means it went on to
        // submit.
        EXPECT_EQ(server.Requests().size(), c.requests);
    }
}

// Nothing listens on the port, so the connection is refused and the last event must still be the
// failure box.
TEST(ScoreOnline, NoServerIsAFailure) {
    GameSide game("http://127.0.0.1:" + std::to_string(ClosedPort()));
    EXPECT_FALSE(game.Submit("Fish", 101, ""));
    EXPECT_EQ(game.events.Get().back(), kFailureBox);
}

TEST(ScoreOnline, HangingServerTimesOutAsFailure) {
    // The game's own limits: the server accepts the version check and never answers.
    {
        // A hanging reply accepts the request and never answers, so only the submitter's default
        // limits can end the call. The 15 second bound checks that they do.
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
        // Shorter limits (500 ms to connect, 1000 ms in all) keep the submission case quick. They
        // also show that a hang after a good version check reports SubmissionFailed, not
        // VersionCheckFailed.
        ScoreSubmitter submitter(
            server.BaseUrl(), 'F',
            HttpLimits{.connect = std::chrono::milliseconds(500), .total = std::chrono::milliseconds(1000)});
        EXPECT_EQ(submitter.Submit("Fish", 100, ""), SubmitResult::SubmissionFailed);
    }
}

TEST(ScoreOnline, RequestsCarryFixedHeadersTokenAndCookie) {
    const std::string token = "AbCdEfGhJk1234567890";
    // The server's callback is built before the game exists, so it reaches the event log through
    // this pointer, which is set once the game is made. The null check skips any request logged
    // earlier.
    Events* events = nullptr;
    FakeHttpServer server([&](const std::string& head) {
        if (events) events->Add("request");
        if (test::RequestTarget(head).find("?version") != std::string::npos)
            return FakeReply{200, "OK|a|b|c|" + token + "|e|f", "Set-Cookie: sid=abc; Path=/\r\n"};
        return FakeReply{200, "OK"};
    });
    GameSide game(server.BaseUrl());
    events = &game.events;
    // The name itself contains a "|". The decoded record is later compared with one built for a
    // score of 1000, not the 1001 passed here.
    ASSERT_TRUE(game.Submit("Карп|", 1001, "Привет"));
    // The notice is on screen before the first request leaves.
    EXPECT_EQ(game.events.Get(), (std::vector<std::string>{kWaitNotice, "flip", "request", "request"}));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(test::RequestTarget(requests[0]), "/cgi/version.pl?version&prg=Finnaro");
    const std::string target = test::RequestTarget(requests[1]);
    const std::string prefix = "/cgi/version.pl?hs&prg=Finnaro&inf=";
    ASSERT_EQ(target.substr(0, prefix.size()), prefix);
    // What follows "inf=" must decode back to a record equal to one built from the same name,
    // token and added text.
    const auto record = DecodeRecord(target.substr(prefix.size()));
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, BuildScoreRecord(Utf8ToCp1251("Карп|"), 1000, DefaultScoreKey(), token,
                                        Utf8ToCp1251("Привет")));
    for (const std::string& head : requests) {
        EXPECT_EQ(test::HeaderValue(head, "Accept"), "text/html, */*");
        EXPECT_EQ(test::HeaderValue(head, "Content-Type"), "text/html");
        EXPECT_EQ(test::HeaderValue(head, "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    }
    // Only the cookie's name and value come back; the "Path=/" attribute from Set-Cookie is
    // dropped.
    EXPECT_EQ(test::HeaderValue(requests[1], "Cookie"), "sid=abc");
}

// A trailing slash on the base address must not double the slash before "cgi".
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
    // SubmissionUrl appends the encoded record unchanged after "inf=".
    EXPECT_EQ(SubmissionUrl("http://h:1", "NFTGG3DF"),
              "http://h:1/cgi/version.pl?hs&prg=Finnaro&inf=NFTGG3DF");
}

} // namespace
} // namespace vv
