// Every input a fuzz campaign found a fault with is kept in
// fuzz/regressions/<target>/ and replayed here through the same target, so
// the fault cannot come back unnoticed. The targets without seeds elsewhere
// also run here on a few inputs of their own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#define VV_FUZZ_SEEDS_ONLY
#include "../fuzz/game_receive.cpp"
#include "../fuzz/http_reply.cpp"
#include "../fuzz/score_record.cpp"
#include "../fuzz/score_server.cpp"
#include "../fuzz/score_server_directory.cpp"
#include "../fuzz/wave_image.cpp"
#include "../fuzz/xm_module.cpp"

// Defined where their seeds are fed (fuzz_seeds_test.cpp, net_packets_test.cpp,
// settings_fuzz_seeds_test.cpp).
extern "C" int FuzzPackageStream(const uint8_t*, size_t);
extern "C" int FuzzDib(const uint8_t*, size_t);
extern "C" int FuzzJpeg(const uint8_t*, size_t);
extern "C" int FuzzWave(const uint8_t*, size_t);
extern "C" int FuzzDraw(const uint8_t*, size_t);
extern "C" int FuzzSessionPackets(const uint8_t*, size_t);
extern "C" int FuzzDiscoveryPackets(const uint8_t*, size_t);
extern "C" int SettingsFuzzOneInput(const uint8_t*, size_t);

namespace vv {
namespace {

using Target = std::function<void(const uint8_t*, size_t)>;

// Folder names are the targets' file names in fuzz/.
const std::map<std::string, Target>& Targets() {
    // Built once, on the first call, as a function-local static; every later call returns the same
    // map, so the lookup in the replay test costs no rebuild per folder.
    static const std::map<std::string, Target> targets = {
        {"package_stream", FuzzPackageStream},
        {"dib", FuzzDib},
        {"jpeg", FuzzJpeg},
        {"wave", FuzzWave},
        {"draw", FuzzDraw},
        {"session_packets", FuzzSessionPackets},
        {"discovery_packets", FuzzDiscoveryPackets},
        {"settings_fuzz", SettingsFuzzOneInput},
        {"score_record", fuzz::ScoreRecordOneInput},
        {"wave_image", fuzz::WaveImageOneInput},
        {"xm_module", fuzz::XmModuleOneInput},
        {"http_reply", fuzz::HttpReplyOneInput},
        {"score_server", fuzz::ScoreServerOneInput},
        {"score_server_directory", fuzz::ScoreServerDirectoryOneInput},
        {"game_receive",
         [](const uint8_t* data, size_t size) {
             // A fresh game is made for each kept input, so no state carries from one regression
             // file into the next, unlike the seed test below, which reuses a single game.
             fuzz::ReceivingGame game;
             game.Run(data, size);
         }},
    };
    return targets;
}

std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
    // Opened in binary mode so every byte reaches the target unchanged; a file that cannot be
    // opened reads as an empty input rather than failing.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, EveryKeptInputReplaysThroughItsTarget) {
    const std::filesystem::path root = std::filesystem::path(VV_SOURCE_DIR) / "fuzz" / "regressions";
    // Stops the test at once if the regressions tree is absent, instead of passing with nothing
    // replayed.
    ASSERT_TRUE(std::filesystem::is_directory(root));
    int replayed = 0;
    // Every entry directly under the root is taken as a target folder, so a stray file there is
    // looked up by its name and fails the check below.
    for (const auto& folder : std::filesystem::directory_iterator(root)) {
        const std::string name = folder.path().filename().string();
        const auto target = Targets().find(name);
        // A new regressions folder fails here until its name is added to Targets().
        ASSERT_NE(target, Targets().end()) << "no target named " << name;
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            // Names the kept file in any failure raised while it is being replayed.
            SCOPED_TRACE(file.path().string());
            const std::vector<uint8_t> input = Bytes(file.path());
            // The target's return value is dropped; a fault shows only as a crash, a sanitizer
            // report or an assertion failing inside the target.
            target->second(input.data(), input.size());
            ++replayed;
        }
    }
    // Guards against a tree whose folders are all empty passing silently.
    EXPECT_GT(replayed, 0);
}

void Feed(const Target& target, const std::vector<std::string>& inputs) {
    // Each string's bytes are passed by pointer and size, without a terminator, so inputs built
    // with an explicit length keep their embedded NUL bytes.
    for (const std::string& s : inputs)
        target(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(FuzzSeeds, HttpReplies) {
    // Covers a fixed length, a chunked body, a redirect, a body shorter than its stated length, a
    // reply with no length, junk, an empty input and a cookie header.
    Feed(fuzz::HttpReplyOneInput,
         {"HTTP/1.1 200 OK\r\nContent-Length: 19\r\n\r\nOK|1.0|0|0|tok|x|\r\n",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nOK|1|\r\n0\r\n\r\n",
          "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n",
          "HTTP/1.1 200 OK\r\nContent-Length: 99999\r\n\r\nshort", "HTTP/1.0 200 OK\r\n\r\nno length at all",
          "garbage", "", "HTTP/1.1 200 OK\r\nSet-Cookie: a=b; Path=/\r\nContent-Length: 3\r\n\r\nOK|"});
}

TEST(FuzzSeeds, ScoreServerRequests) {
    // Covers empty, percent-encoded and 600-character arguments, another program name, a bare
    // path, control bytes and a lone question mark.
    Feed(fuzz::ScoreServerOneInput,
         {"/cgi/version.pl?prg=Finnaro&version&ver=1.0", "/cgi/version.pl?prg=Finnaro&show&type=0",
          "/cgi/version.pl?prg=Finnaro&hs&inf=", "/cgi/version.pl?prg=Finnaro&hs&inf=%41%42",
          "/cgi/version.pl?prg=Finnaro&hs&inf=" + std::string(600, 'A'), "/cgi/version.pl?prg=Other",
          "/cgi/version.pl", std::string("/\x01\x7f?prg=Finnaro&&=&version"), "?"});
}

TEST(FuzzSeeds, DirectoryRequests) {
    // The first byte picks the path: 0 list, 1 announce, 2 refresh, 3 withdraw, 4 join, 5 peers, 6 relay.
    Feed(fuzz::ScoreServerDirectoryOneInput,
         {"\0",
          "\1name=A%20b&players=2&max=6&state=playing&port=1&discovery=2&instance=" + std::string(32, 'e'),
          "\1name=%D0%AF&players=1&max=2&state=open&port=65535", "\1name=&players=1", "\1%", "\1a=%4",
          "\2id=$ID&member=host&secret=$SECRET&players=3&state=playing",
          "\2id=$ID&member=host&secret=$SECRET&players=33&state=open",
          "\4id=$ID&player=Q&candidates=host+192.0.2.9+5000",
          "\5id=$ID&member=$MEMBER&secret=$MSECRET&player=P&candidates=srflx",
          "\5id=$ID&member=host&secret=$SECRET&player=H&candidates=" + std::string(1025, 'c'),
          "\6id=$ID&member=$MEMBER&secret=$MSECRET", "\6id=$ID&member=host&secret=$MSECRET",
          "\5id=$ID&member=$MEMBER&secret=$MSECRET&player=P&candidates=&offer=host+a%7Cb&offer=host+c",
          "\5id=$ID&member=host&secret=$SECRET&player=H&offer=$MEMBER+d&offer=$MEMBER&offer=host+e%0Af",
          "\3id=$ID&member=host&secret=$SECRET", "\5id=$ID&member=$MEMBER&secret=$MSECRET&player=P", "\x87",
          std::string("\x81name=\0&players=1&max=6&state=open&port=1", 41)});
}

// Every kind of message, with a few arguments, from every place in the list
// (and beyond it), in each scene, as host and as client.
TEST(FuzzSeeds, GameReceiveEveryKindInEveryScene) {
    // One game serves all 384 runs (6 setups times 64 kinds), so whatever a run leaves behind is
    // still there when the next one starts.
    fuzz::ReceivingGame game;
    for (uint8_t setup = 0; setup < 6; ++setup)
        for (int kind = 0; kind < 64; ++kind) {
            // The leading byte of each input selects the setup.
            std::vector<uint8_t> input{setup};
            for (uint8_t sender = 0; sender < 8; ++sender) {
                // Fields scale with the sender; for sender 3 they are 111, -3 and 0x03030303.
                const auto m = EncodeGameMessage(
                    {uint8_t(kind), uint8_t(sender * 37), int16_t(-sender), int32_t(sender * 0x01010101u)});
                // Only sender 3 has the high bit set on its leading byte; the next byte is the
                // encoded length, cast to 8 bits.
                input.push_back(uint8_t(sender | (sender == 3 ? 0x80 : 0)));
                input.push_back(uint8_t(m.size()));
                input.insert(input.end(), m.begin(), m.end());
                // After each encoded message comes a fixed six-byte block of sender, 4, two 0xFF
                // bytes, the kind and 0.
                input.insert(input.end(), {uint8_t(sender), 4, 0xFF, 0xFF, uint8_t(kind), 0});
            }
            game.Run(input.data(), input.size());
        }
}

} // namespace
} // namespace vv
