/*
 * Tests ParseServerArguments, which turns command-line options and --config files into
 * ScoreServerOptions. Files are read through an injected ReadTextFile callback, so every test
 * except the last runs without touching the disk. Settings are applied in the order they appear,
 * whether they come from a file or a flag, so a later value replaces an earlier one and repeated
 * list settings add up. Errors must name the file and line, or the option, together with the
 * accepted range. The last test runs the shipped configuration file through ApplyServerConfig.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "server_options.h"

namespace vv {
namespace {

// The map is copied into the lambda, so the callback stays valid after the caller's map is gone.
// An unknown path gives nullopt, which the parser reports as an unreadable file.
ReadTextFile Files(std::map<std::string, std::string> files) {
    return [files](const std::string& path) -> std::optional<std::string> {
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ServerOptions, AConfigurationFileSetsWhatTheOptionsSet) {
    // The text has a comment, a blank line, surrounding spaces and a CRLF line end that must be
    // trimmed, settings repeated to build lists, a commented-out db line that must be ignored, and
    // a last line with no line end.
    const std::string conf = "# the service's settings\n"
                             "\n"
                             "listen = 0.0.0.0:9000\n"
                             "  db=/var/lib/s/scores.db  \r\n"
                             "secret-file = /var/lib/s/secret\n"
                             "key = Q\n"
                             "top = 50\n"
                             "limit-version = 0\n"
                             "limit-submit = 7\n"
                             "limit-page = 1000000\n"
                             "trust-proxy = 127.0.0.1\n"
                             "trust-proxy = ::1\n"
                             "session-ttl = 30\n"
                             "directory-rows = 50\n"
                             "directory-per-address = 2\n"
                             "directory-max = 100\n"
                             "limit-directory = 10\n"
                             "limit-list = 0\n"
                             "turn-secret-file = /var/lib/s/turn.secret\n"
                             "turn-uri = turn:relay.example.org:3478\n"
                             "turn-uri = turns:relay.example.org:5349\n"
                             "turn-ttl = 120\n"
                             "#db = postgresql://scores@dbhost/scores"; // no line end at the end
    const ServerArguments got =
        ParseServerArguments({"--config", "/etc/s.conf"}, {}, Files({{"/etc/s.conf", conf}}));
    ASSERT_EQ(got.error, "");
    const ScoreServerOptions& o = got.options;
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 9000);
    EXPECT_EQ(o.db, "/var/lib/s/scores.db");
    EXPECT_EQ(o.secretFile, "/var/lib/s/secret");
    EXPECT_EQ(o.key, 'Q');
    EXPECT_EQ(o.top, 50);
    EXPECT_EQ(o.versionChecksPerMinute, 0);
    EXPECT_EQ(o.submissionsPerMinute, 7);
    EXPECT_EQ(o.pagesPerMinute, 1000000);
    // Repeated trust-proxy lines add to the list in file order instead of replacing each other.
    EXPECT_EQ(o.trustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_EQ(o.directory.sessionTtl, 30);
    EXPECT_EQ(o.directory.rows, 50);
    EXPECT_EQ(o.directory.perAddress, 2);
    EXPECT_EQ(o.directory.maxSessions, 100);
    EXPECT_EQ(o.directory.changesPerMinute, 10);
    EXPECT_EQ(o.directory.listsPerMinute, 0);
    EXPECT_EQ(o.turnSecretFile, "/var/lib/s/turn.secret");
    EXPECT_EQ(o.directory.turnUris,
              (std::vector<std::string>{"turn:relay.example.org:3478", "turns:relay.example.org:5349"}));
    EXPECT_EQ(o.directory.turnTtl, 120);
}

// A flag placed after --config overrides the file, and the file overrides a flag placed before it.
// Two --db flags around the file leave the last one, y.db.
TEST(ServerOptions, WhatComesLaterWins) {
    const ReadTextFile files = Files({{"a.conf", "listen = 10.0.0.1:1\ndb = file.db\n"}});
    struct Case {
        std::vector<std::string> args;
        std::string host, db;
    } cases[] = {
        {{"--config", "a.conf", "--listen", "127.0.0.1:2"}, "127.0.0.1", "file.db"},
        {{"--listen", "127.0.0.1:2", "--config", "a.conf"}, "10.0.0.1", "file.db"},
        {{"--db", "x.db", "--config", "a.conf", "--db", "y.db"}, "10.0.0.1", "y.db"},
    };
    for (const Case& c : cases) {
        const ServerArguments got = ParseServerArguments(c.args, {}, files);
        ASSERT_EQ(got.error, "") << c.args.size();
        EXPECT_EQ(got.options.host, c.host);
        EXPECT_EQ(got.options.db, c.db);
    }
}

TEST(ServerOptions, BadSettingsSayWhereAndWhy) {
    const ReadTextFile files = Files({
        {"unknown.conf", "listen = 127.0.0.1:1\n\nport = 8\n"},
        {"noequals.conf", "# fine\nlisten 127.0.0.1:1\n"},
        {"badvalue.conf", "key = f\n"},
        {"nested.conf", "config = other.conf\n"},
        {"pg.conf", "db = postgresql://scores@dbhost/scores\n"},
    });
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--config", "unknown.conf"}, "unknown.conf:3: unknown setting port"},
        {{"--config", "noequals.conf"}, "noequals.conf:2: a setting is \"name = value\""},
        {{"--config", "badvalue.conf"}, "badvalue.conf:1: --key wants one capital letter"},
        {{"--config", "nested.conf"}, "nested.conf:1: unknown setting config"},
        {{"--config", "missing.conf"}, "--config wants a readable file"},
        {{"--config"}, "--config wants a readable file"},
        {{"--config", "pg.conf"},
         "--db postgresql://... wants --secret-file, one file every server process shares"},
        {{"--listen", "nowhere"}, "--listen wants ADDR:PORT"},
        {{"--listen", "[::1]:70000"}, "--listen wants ADDR:PORT"},
        {{"--top", "0"}, "--top wants a number from 1 to 10000"},
        {{"--limit-page"}, "--limit-page wants a number from 0 to 1000000"},
        {{"--trust-proxy", "proxy.example"}, "--trust-proxy wants an IP address"},
        {{"--session-ttl", "2"}, "--session-ttl wants a number from 3 to 3600"},
        {{"--turn-ttl", "86401"}, "--turn-ttl wants a number from 60 to 86400"},
        {{"--turn-uri", "http://relay"}, "--turn-uri wants a turn:, turns: or stun: URI"},
        {{"--turn-uri", "turn:relay:3478"},
         "--turn-uri wants --turn-secret-file, the secret the relay shares"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"listen"}, "unknown option listen"},
    };
    for (const Case& c : cases) {
        const ServerArguments got = ParseServerArguments(c.args, {}, files);
        EXPECT_EQ(got.error, c.error) << c.args[0] << ' ' << (c.args.size() > 1 ? c.args[1] : "");
    }
    // --help is reported even when an unknown option follows it.
    EXPECT_TRUE(ParseServerArguments({"--help", "--bogus"}, {}, files).help);
}

// The file the package installs starts a server as it stands.
TEST(ServerOptions, TheShippedConfigurationIsValid) {
    // VV_SOURCE_DIR comes from the build, so the test reads the file from the source tree.
    const auto text = ReadWholeFile(VV_SOURCE_DIR "/dist/scores.conf");
    ASSERT_TRUE(text);
    ScoreServerOptions o;
    // An empty string from ApplyServerConfig means every line was accepted.
    EXPECT_EQ(ApplyServerConfig(*text, "scores.conf", o), "");
    EXPECT_EQ(o.db, "/var/lib/vodovorot-scores/scores.db");
    EXPECT_EQ(o.secretFile, ""); // beside the SQLite file, in the service's state folder
}

} // namespace
} // namespace vv
