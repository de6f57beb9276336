/*
 * Tests that network GUIDs, discovery datagrams and session messages round-trip through their
 * encoders and parsers, and that each parser refuses truncated, padded, corrupted or out-of-range
 * bytes. Both fuzz target sources are compiled into this test under renamed entry points, so the
 * last test can drive them with seeds and their mutations in an ordinary build. G builds
 * deterministic GUIDs whose bytes differ between seeds, so a field read from the wrong place fails
 * the comparison.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "net/net_guid.h"
#include "net/net_packets.h"

// The fuzz targets run here on a few seeds, so a plain build proves they work.
#define LLVMFuzzerTestOneInput FuzzSessionPackets
#include "../fuzz/session_packets.cpp"
#undef LLVMFuzzerTestOneInput
// Both fuzz sources define the same entry symbol, so each is renamed before its inclusion; without
// the rename the two definitions would collide in one test binary.
#define LLVMFuzzerTestOneInput FuzzDiscoveryPackets
#include "../fuzz/discovery_packets.cpp"
#undef LLVMFuzzerTestOneInput

namespace vv {
namespace {

// Each byte is seed + i * 7, wrapping at 256, so G(3) begins 3, 10, 17 and G(1) and G(9) differ at
// every position.
NetGuid G(uint8_t seed) {
    NetGuid g;
    for (std::size_t i = 0; i < g.bytes.size(); ++i)
        g.bytes[i] = uint8_t(seed + i * 7);
    return g;
}

TEST(NetGuid, TextFormRoundTripsAndRejectsMalformed) {
    const NetGuid g = G(3);
    const std::string text = FormatGuid(g);
    // Thirty-two hex digits, four hyphens and two braces make the 38 characters.
    EXPECT_EQ(text.size(), 38u);
    EXPECT_EQ(ParseGuid(text), g);
    // The 36-character body without braces parses to the same GUID.
    EXPECT_EQ(ParseGuid(text.substr(1, 36)), g);
    // Lower-case hex digits are accepted and read into the first byte as written.
    EXPECT_EQ(ParseGuid("{5c1e7a2b-90d4-4f3b-8a6e-1d2c3b4a5f60}")->bytes[0], 0x5C);
    // Rejected in turn: empty text, empty braces, one digit short, a non-hex digit, a hyphen moved
    // at the same length, parentheses instead of braces, and a missing opening brace.
    for (const char* bad :
         {"", "{}", "{5C1E7A2B-90D4-4F3B-8A6E-1D2C3B4A5F6}", "{5C1E7A2B-90D4-4F3B-8A6E-1D2C3B4A5F6G}",
          "{5C1E7A2B90D4-4F3B-8A6E-1D2C3B4A5F600}", "(5C1E7A2B-90D4-4F3B-8A6E-1D2C3B4A5F60)",
          "5C1E7A2B-90D4-4F3B-8A6E-1D2C3B4A5F60}"})
        EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(DiscoveryPackets, RoundTripAndExactQuerySize) {
    const auto query = EncodeDiscoveryQuery({G(1), 0xDEADBEEF});
    ASSERT_EQ(query.size(), kDiscoveryQuerySize);
    const auto q = ParseDiscoveryQuery(query);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->app, G(1));
    EXPECT_EQ(q->nonce, 0xDEADBEEFu);

    DiscoveryReply r{G(1), 7, G(9), 28461, 2, 6, "GAME"};
    const auto bytes = EncodeDiscoveryReply(r);
    // The 46 fixed bytes end with the name's length byte, so an empty name leaves that length as
    // the last byte (the foreign-name test relies on this).
    EXPECT_EQ(bytes.size(), 46u + 4u); // nothing beyond the name
    const auto back = ParseDiscoveryReply(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->instance, G(9));
    EXPECT_EQ(back->sessionPort, 28461);
    EXPECT_EQ(back->players, 2);
    EXPECT_EQ(back->maxPlayers, 6);
    EXPECT_EQ(back->name, "GAME");
    EXPECT_FALSE(back->inPlay);

    // A game in play rides on the limit's top bit: the same size, and a reader
    // that knows nothing of it sees a limit no session reaches, not a full one.
    r.inPlay = true;
    const auto playing = EncodeDiscoveryReply(r);
    ASSERT_EQ(playing.size(), bytes.size());
    // The limit byte sits just before the name's length byte: with a 4-byte name, the name starts
    // at size - 4, its length is at size - 5 and the limit is at size - 6.
    const std::size_t limitAt = bytes.size() - 4 - 2;
    EXPECT_EQ(bytes[limitAt], 6);
    // 0x86 is the limit 6 with the top bit 0x80 set for in-play.
    EXPECT_EQ(playing[limitAt], 0x86);
    const auto playingBack = ParseDiscoveryReply(playing);
    ASSERT_TRUE(playingBack);
    EXPECT_TRUE(playingBack->inPlay);
    // The parser strips the in-play bit, so the limit reads back as 6 rather than 134.
    EXPECT_EQ(playingBack->maxPlayers, 6);
}

TEST(DiscoveryPackets, MalformedDatagramsAreRejected) {
    const auto query = EncodeDiscoveryQuery({G(1), 5});
    const auto reply = EncodeDiscoveryReply({G(1), 5, G(2), 1000, 1, 0, "Name"});
    // Every truncation and one extra byte.
    for (std::size_t n = 0; n < query.size(); ++n)
        EXPECT_FALSE(ParseDiscoveryQuery({query.data(), n})) << n;
    for (std::size_t n = 0; n < reply.size(); ++n)
        EXPECT_FALSE(ParseDiscoveryReply({reply.data(), n})) << n;
    // A single trailing byte must also fail, so both parsers require the exact length, not just
    // enough bytes.
    auto longer = query;
    longer.push_back(0);
    EXPECT_FALSE(ParseDiscoveryQuery(longer));
    longer = reply;
    longer.push_back(0);
    EXPECT_FALSE(ParseDiscoveryReply(longer));

    struct Corruption {
        std::size_t offset;
        const char* what;
    } corruptions[] = {{0, "magic"}, {3, "magic"}, {4, "version"}};
    for (auto c : corruptions) {
        auto q = query;
        // XOR with 0x55 changes every bit it touches, so the corrupted byte always differs from
        // the original.
        q[c.offset] ^= 0x55;
        EXPECT_FALSE(ParseDiscoveryQuery(q)) << c.what;
        auto r = reply;
        r[c.offset] ^= 0x55;
        EXPECT_FALSE(ParseDiscoveryReply(r)) << c.what;
    }
    // A query is never mistaken for a reply, nor the other way round.
    EXPECT_FALSE(ParseDiscoveryReply(query));
    // Only the first kDiscoveryQuerySize bytes of the reply are passed, so the length check passes
    // and the refusal has to come from the content.
    EXPECT_FALSE(ParseDiscoveryQuery({reply.data(), kDiscoveryQuerySize}));
    // A reply naming port 0 cannot be joined.
    EXPECT_FALSE(ParseDiscoveryReply(EncodeDiscoveryReply({G(1), 5, G(2), 0, 1, 0, "x"})));
}

TEST(DiscoveryPackets, LongSessionNamesAreCut) {
    const std::string longName(200, 'N');
    const auto back = ParseDiscoveryReply(EncodeDiscoveryReply({G(1), 1, G(2), 9, 1, 0, longName}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, std::string(kMaxSessionNameBytes, 'N'));
    // A foreign reply whose name is longer than ours: read whole, kept cut.
    std::vector<uint8_t> raw = EncodeDiscoveryReply({G(1), 1, G(2), 9, 1, 0, ""});
    // The last byte of an empty-name reply is its name length; setting it to 100 and appending 100
    // bytes makes a reply that is well formed but longer than our cap.
    raw.back() = 100;
    raw.insert(raw.end(), 100, 'x');
    const auto foreign = ParseDiscoveryReply(raw);
    ASSERT_TRUE(foreign);
    // All 100 name bytes must be consumed, or the exact-length check would refuse the reply, yet
    // only kMaxSessionNameBytes are kept.
    EXPECT_EQ(foreign->name.size(), kMaxSessionNameBytes);
}

TEST(SessionPackets, RoundTrips) {
    const auto join = ParseJoin(EncodeJoin({G(1), G(2), 42, 5000, "Alice"}));
    ASSERT_TRUE(join);
    EXPECT_EQ(join->instance, G(2));
    EXPECT_EQ(join->id, 42u);
    EXPECT_EQ(join->listenPort, 5000);
    EXPECT_EQ(join->name, "Alice");

    // Each member is given as id, seq, IPv4 address, port and name, the same order the Introduce
    // message uses below.
    WelcomeMsg w{3, 6, "GAME", {{1, 0, 0, 0, "Host"}, {7, 2, 0x0100007F, 4000, "Bob"}}};
    const auto welcome = ParseWelcome(EncodeWelcome(w));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->seq, 3u);
    EXPECT_EQ(welcome->maxPlayers, 6);
    EXPECT_EQ(welcome->sessionName, "GAME");
    ASSERT_EQ(welcome->members.size(), 2u);
    EXPECT_EQ(welcome->members[1].ipv4, 0x0100007Fu);
    EXPECT_EQ(welcome->members[1].port, 4000);
    EXPECT_EQ(welcome->members[1].name, "Bob");

    const auto hello = ParseHello(EncodeHello({G(5), 9, 4, 1234, "Carol"}));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->seq, 4u);
    EXPECT_EQ(hello->name, "Carol");

    const auto newcomer = ParseIntroduce(EncodeIntroduce({7, 2, 0x0100007F, 4000, "Bob"}));
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(newcomer->id, 7u);
    EXPECT_EQ(newcomer->seq, 2u);
    EXPECT_EQ(newcomer->ipv4, 0x0100007Fu);
    EXPECT_EQ(newcomer->port, 4000);
    EXPECT_EQ(newcomer->name, "Bob");

    EXPECT_EQ(ParseRefuse(EncodeRefuse(RefuseReason::Full)), RefuseReason::Full);
    EXPECT_TRUE(ParseHelloAck(EncodeHelloAck()));
    EXPECT_TRUE(ParseBeat(EncodeBeat()));
    // An encoded Beat fed to the HelloAck parser fails, so each parser checks the type byte as
    // well as the length.
    EXPECT_FALSE(ParseHelloAck(EncodeBeat()));
    const uint8_t payload[] = {1, 2, 3, 4, 5};
    const auto wire = EncodeData(payload);
    // Because the result points into `wire`, `wire` has to outlive `data`.
    const auto data = ParseData(wire); // a view into `wire`
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 5u);
    EXPECT_EQ((*data)[4], 5);
}

TEST(SessionPackets, MalformedMessagesAreRejected) {
    const std::vector<std::vector<uint8_t>> good = {
        EncodeJoin({G(1), G(2), 42, 5000, "Alice"}),
        EncodeWelcome({3, 6, "GAME", {{1, 0, 0, 0, "Host"}}}),
        EncodeHello({G(5), 9, 4, 1234, "Carol"}),
        EncodeIntroduce({7, 2, 0x0100007F, 4000, "Bob"}),
    };
    // A message counts as rejected only when none of the four parsers accepts it, so a cut message
    // cannot slip through by parsing as another kind.
    auto parses = [](const std::vector<uint8_t>& b) {
        return ParseJoin(b).has_value() || ParseWelcome(b).has_value() || ParseHello(b).has_value() ||
               ParseIntroduce(b).has_value();
    };
    for (const auto& message : good) {
        ASSERT_TRUE(parses(message));
        for (std::size_t n = 0; n < message.size(); ++n)
            EXPECT_FALSE(parses({message.begin(), message.begin() + long(n)})) << n;
        auto longer = message;
        longer.push_back(0);
        EXPECT_FALSE(parses(longer));
    }
    // Player id 0 means "everyone" and can belong to no one.
    EXPECT_FALSE(ParseJoin(EncodeJoin({G(1), G(2), 0, 5000, "A"})));
    EXPECT_FALSE(ParseHello(EncodeHello({G(1), 0, 1, 1, "A"})));
    EXPECT_FALSE(ParseIntroduce(EncodeIntroduce({0, 1, 0, 1, "A"})));
    // A member count over the session ceiling is refused before any is read.
    auto many = EncodeWelcome({1, 0, "", {}});
    many.back() = uint8_t(kMaxSessionPlayers + 1);
    EXPECT_FALSE(ParseWelcome(many));
    // A name length that runs past the end.
    auto join = EncodeJoin({G(1), G(2), 42, 5000, "Al"});
    join[join.size() - 4] = 0xFF;
    EXPECT_FALSE(ParseJoin(join));
    // Data below 4 bytes, or of another type, or unknown types.
    const uint8_t three[] = {1, 2, 3};
    // The encoder writes a 3-byte payload, but the parser refuses any payload shorter than 4
    // bytes.
    EXPECT_FALSE(ParseData(EncodeData(three)));
    EXPECT_FALSE(ParseData(EncodeHelloAck()));
    // An empty datagram and the type bytes 0 and 9 are all refused before any field is read.
    EXPECT_FALSE(PeekSessionMsg(std::vector<uint8_t>{}));
    EXPECT_FALSE(PeekSessionMsg(std::vector<uint8_t>{0}));
    EXPECT_FALSE(PeekSessionMsg(std::vector<uint8_t>{9}));
    EXPECT_FALSE(ParseBeat(std::vector<uint8_t>{7, 0}));
    EXPECT_FALSE(ParseHelloAck(std::vector<uint8_t>{5, 0}));
}

TEST(SessionPackets, PlayerNamesAreCutToTheirLimit) {
    const std::string longName(3000, 'p');
    const auto join = ParseJoin(EncodeJoin({G(1), G(2), 42, 5000, longName}));
    ASSERT_TRUE(join);
    // The 3000-byte name comes back cut to kMaxPlayerNameBytes, and the Join is still accepted.
    EXPECT_EQ(join->name.size(), kMaxPlayerNameBytes);
}

TEST(NetFuzzSeeds, ParsersSurviveSeedsAndTheirMutations) {
    // One seed per encoder plus the empty input, so every parser path the fuzz targets reach
    // starts from a valid message.
    std::vector<std::vector<uint8_t>> seeds = {
        {},
        EncodeDiscoveryQuery({G(1), 5}),
        EncodeDiscoveryReply({G(1), 5, G(2), 1000, 1, 0, "Name"}),
        EncodeJoin({G(1), G(2), 42, 5000, "Alice"}),
        EncodeWelcome({3, 6, "GAME", {{1, 0, 0, 0, "Host"}, {7, 2, 1, 2, "B"}}}),
        EncodeHello({G(5), 9, 4, 1234, "Carol"}),
        EncodeRefuse(RefuseReason::NotHost),
        EncodeIntroduce({7, 2, 1, 2, "B"}),
        EncodeHelloAck(),
        EncodeBeat(),
        EncodeData(std::vector<uint8_t>{1, 2, 3, 4}),
    };
    for (const auto& seed : seeds) {
        // The seed, each single-byte flip to 0xFF, and each truncation.
        for (std::size_t i = 0; i <= seed.size(); ++i) {
            auto flipped = seed;
            if (i < seed.size()) flipped[i] = 0xFF;
            FuzzSessionPackets(flipped.data(), flipped.size());
            FuzzDiscoveryPackets(flipped.data(), flipped.size());
            // The prefix of the first i bytes, from empty up to the whole seed.
            FuzzSessionPackets(seed.data(), i);
            FuzzDiscoveryPackets(seed.data(), i);
        }
    }
}

} // namespace
} // namespace vv
