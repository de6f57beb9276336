/*
 * Tests the score record: the text BuildScoreRecord makes, its padding to whole five-byte groups,
 * and its letter encoding. EncodeRecord is checked against the system base32 tool with its
 * alphabet swapped, and DecodeRecord must turn every result back into the original bytes. Other
 * tests check decoding of letters the game never sends, parsing a record back into its fields,
 * rejecting malformed records, and the two helpers that read the server's version reply. The fuzz
 * target's seed inputs are also run once each.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/cp1251.h"
#include "store/score_record.h"
#include "support/score_server_process.h"

#define VV_FUZZ_SEEDS_ONLY
#include "../fuzz/score_record.cpp"

namespace vv {
namespace {

// A 24-character token, long enough to pass the parser's token checks used below.
const std::string kToken = "AbCdEfGhJk1234567890XyZw";

// coreutils' Base32 with its alphabet swapped for ours: an implementation that shares no code with the
// game's.
std::string ReferenceEncoding(const std::string& bytes) {
    // The bytes go to a temporary file because base32 reads its input from a file here. The output
    // is read back through a pipe.
    test::TempDir dir;
    const std::string path = dir.Path() + "/in";
    std::ofstream(path, std::ios::binary) << bytes;
    // "-w0" keeps base32 from wrapping lines. tr maps the standard letters A–Z and 2–7, in order,
    // onto kRecordAlphabet, so each 5-bit value gets the game's letter. The outputs match only for
    // whole 5-byte groups, because base32 pads partial groups with "=" at the end.
    const std::string cmd = "base32 -w0 '" + path + "' | tr 'A-Z2-7' '" + std::string(kRecordAlphabet) + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    // The marker string cannot equal any encoding, so a failed popen shows up as a mismatch.
    if (!pipe) return "popen failed";
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

// Both ends are inclusive: AllBytes(0, 254) gives 255 bytes, or 51 whole groups.
std::string AllBytes(int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c)
        s += char(c);
    return s;
}

TEST(ScoreRecord, EncodingMatchesIndependentBase32) {
    const std::string records[] = {
        "abcde",
        BuildScoreRecord(Utf8ToCp1251("Карп"), 1000, 'F', kToken, ""),
        BuildScoreRecord("a|b<&\"'", 4294967295u, 'F', kToken, Utf8ToCp1251("Привет|z=")),
        BuildScoreRecord("", 0, 'F', "", ""),
        AllBytes(0, 254),
        AllBytes(1, 255),
        std::string(40, '\xFF'),
        std::string(5, '\0'),
    };
    for (const std::string& r : records) {
        // Each input must be a multiple of five bytes, the only length where the reference tool
        // and EncodeRecord can agree.
        ASSERT_EQ(r.size() % 5, 0u);
        EXPECT_EQ(EncodeRecord(r), ReferenceEncoding(r)) << Cp1251ToUtf8(r);
        EXPECT_EQ(DecodeRecord(EncodeRecord(r)), r);
    }
    EXPECT_EQ(EncodeRecord("abcde"), "NFTGG3DF");
}

// For lengths that are not a multiple of five, the bit string gets zero bits in front until its
// length is a multiple of 5. For example, 48 bits get 2 zero bits, making 50 bits and 10 letters.
TEST(ScoreRecord, PartialGroupsGetZeroBitsInFront) {
    // Unlike Base32, which pads at the end, the spare bits go in front.
    struct Case {
        std::string bytes, letters;
    } cases[] = {
        {"", ""},
        {"a", "DB"},              // 00 01100001 -> 00011 00001
        {"\xFF", "H9"},           // 00 11111111 -> 00111 11111
        {"ab", "A2MC"},           // 0000 01100001 01100010 -> 00000 11000 01011 00010
        {"abcdef", "DBNKTYJ3MG"}, // 48 bits, two zero bits in front
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeRecord(c.bytes), c.letters) << c.bytes;
}

// The refused inputs cover a single letter, seven letters, eight-letter inputs ending in
// characters the decoder refuses, lower case, "=" padding and an embedded space. An empty input
// decodes to an empty record.
TEST(ScoreRecord, DecodeRefusesWhatTheGameNeverSends) {
    for (std::string_view bad : {"A", "NFTGG3D", "NFTGG3DI", "NFTGG3DO", "NFTGG3DZ", "NFTGG3D0", "nftgg3df",
                                 "NFTGG3D=", "NFTGG3DF NFTGG3D"}) {
        EXPECT_FALSE(DecodeRecord(bad)) << bad;
    }
    EXPECT_EQ(DecodeRecord(""), "");
}

// "z=" is followed by zeros until the record length is a multiple of five. For example, the first
// record is 52 bytes through "z=", so three zeros make 55.
TEST(ScoreRecord, RecordIsPaddedToWholeGroups) {
    EXPECT_EQ(BuildScoreRecord("Fish", 12345, 'F', "TOKEN", "hi"),
              "type=0|name=Fish|score=12345|key=F|p=TOKEN|add=hi|z=000");
    // 37 bytes of record text get three zeros: 40 bytes, 64 letters.
    const std::string r = BuildScoreRecord("", 0, 'K', "", "");
    EXPECT_EQ(r, "type=0|name=|score=0|key=K|p=|add=|z=000");
    EXPECT_EQ(EncodeRecord(r).size(), 64u);
    // Neither end of the 32-bit range is padded or signed: 4294967295 and 0 appear exactly as
    // written.
    EXPECT_NE(BuildScoreRecord("", 4294967295u, 'F', "", "").find("|score=4294967295|"), std::string::npos);
    EXPECT_NE(BuildScoreRecord("", 0, 'F', "", "").find("|score=0|"), std::string::npos);
}

// FifthField returns the text between the fourth and fifth "|" only when that fifth "|" exists.
// Otherwise it returns an empty string, including for an empty reply.
TEST(ScoreRecord, FifthFieldOfVersionReply) {
    struct Case {
        std::string_view reply, field;
    } cases[] = {
        {"OK|a|b|c|d|e|f", "d"},
        {"OK|a|b|c|d", ""}, // the fifth field needs its closing "|"
        {"OK|1.0|0|0|"
         "AbCdEfGhJk1234567890XyZw|",
         "AbCdEfGhJk1234567890XyZw"},
        {"OK|||||", ""},
        {"OK", ""},
        {"", ""},
        {"OK|a|b|c||", ""},
        {"OK|a|b|c|d|", "d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FifthField(c.reply), c.field) << c.reply;
}

// Success means the reply starts with a capital "OK" at its very first byte. Lower or mixed case,
// a leading space, a byte-order mark or "OK" later in the reply all fail.
TEST(ScoreRecord, OnlyCapitalOkIsSuccess) {
    for (std::string_view ok : {"OK", "OK|", "OKAY", "OK|1.0|0|0|x|"})
        EXPECT_TRUE(ReplyIsOk(ok)) << ok;
    for (std::string_view no : {"ok", "Ok", "oK", " OK", "O", "", "ERROR|OK", "\xEF\xBB\xBFOK"})
        EXPECT_FALSE(ReplyIsOk(no)) << no;
}

// Names and added texts may contain "|", fake keys and a fake "|z=" end marker, and the parser
// must still return them whole. Fifteen characters is accepted for both fields.
TEST(ScoreRecord, ParserReadsFieldsAnchoredOnKeys) {
    struct Case {
        std::string name, add;
        uint32_t score;
    } cases[] = {
        {"Fish", "hi", 12345},
        {"", "", 0},
        {"a|b", "c|d", 1},
        {"x|score=1", "|key=F|p=", 7}, // fake keys inside the texts
        {"n", "|z=", 4294967295u},     // a fake end marker inside the text
        {"n", "a|z=00", 5},
        {Utf8ToCp1251("Щука<&\"'"), Utf8ToCp1251("Ёлка"), 999},
        {std::string(15, 'N'), std::string(15, 'A'), 2},
    };
    for (const auto& c : cases) {
        // Each case is built, then parsed, and must come back with the same name, added text and
        // score, plus key 'F' and kToken.
        const auto parsed = ParseScoreRecord(BuildScoreRecord(c.name, c.score, 'F', kToken, c.add));
        ASSERT_TRUE(parsed) << c.name << " / " << c.add;
        EXPECT_EQ(parsed->name, c.name);
        EXPECT_EQ(parsed->addText, c.add);
        EXPECT_EQ(parsed->score, c.score);
        EXPECT_EQ(parsed->key, 'F');
        EXPECT_EQ(parsed->token, kToken);
    }
}

// The refused records cover the wrong type, a missing end marker or keys, padding that is too long
// or not zeros, and scores that are empty, have a leading zero, are negative or do not fit in 32
// bits. They also cover a key that is not one capital letter, tokens of the wrong length or with a
// bad character, 16-character texts, and control bytes inside a field.
TEST(ScoreRecord, ParserRefusesMalformedRecords) {
    const std::string t = kToken;
    const std::string bad[] = {
        "",
        "garbage",
        "type=1|name=a|score=1|key=F|p=" + t + "|add=|z=",
        "type=0|name=a|score=1|key=F|p=" + t + "|add=",         // no end marker
        "type=0|name=a|score=1|key=F|p=" + t + "|add=|z=00000", // five padding zeros
        "type=0|name=a|score=1|key=F|p=" + t + "|add=|z=01",
        "type=0|name=a|score=|key=F|p=" + t + "|add=|z=",
        "type=0|name=a|score=01|key=F|p=" + t + "|add=|z=", // leading zero
        "type=0|name=a|score=-1|key=F|p=" + t + "|add=|z=",
        "type=0|name=a|score=4294967296|key=F|p=" + t + "|add=|z=", // past 32 bits
        "type=0|name=a|score=99999999999|key=F|p=" + t + "|add=|z=",
        "type=0|name=a|score=1|key=f|p=" + t + "|add=|z=",
        "type=0|name=a|score=1|key=FF|p=" + t + "|add=|z=",
        "type=0|name=a|score=1|key=|p=" + t + "|add=|z=",
        "type=0|name=a|score=1|key=F|p=|add=|z=",                // no token
        "type=0|name=a|score=1|key=F|p=ABCDEFGHJKLMNPQ|add=|z=", // 15 characters
        "type=0|name=a|score=1|key=F|p=" + std::string(33, 'A') + "|add=|z=",
        "type=0|name=a|score=1|key=F|p=ABCDEFGH-KLMNPQRS|add=|z=",
        "type=0|name=" + std::string(16, 'N') + "|score=1|key=F|p=" + t + "|add=|z=",
        "type=0|name=a|score=1|key=F|p=" + t + "|add=" + std::string(16, 'A') + "|z=",
        "type=0|name=a\nb|score=1|key=F|p=" + t + "|add=|z=",
        std::string("type=0|name=a\0b|score=1|key=F|p=", 33) + t + "|add=|z=",
        "type=0|name=a|score=1|key=F|p=" + t + "|add=\x7F|z=",
        "type=0|name=a|score=1|key=F|p=" + t + "|z=", // no add key
        "type=0|score=1|key=F|p=" + t + "|add=|z=",   // no name key
    };
    for (const std::string& r : bad)
        EXPECT_FALSE(ParseScoreRecord(r)) << r;
}

// Each seed is fed once to the fuzz target. The test passes as long as none of them crashes or
// aborts.
TEST(ScoreRecord, FuzzTargetSeeds) {
    const std::string seeds[] = {
        "",
        "NFTGG3DF",
        EncodeRecord(BuildScoreRecord("Fish", 7, 'F', kToken, "|z=")),
        BuildScoreRecord("a|score=1", 7, 'F', kToken, "x"),
        "OK|a|b|c|d|e|f",
        std::string(1000, '|'),
        AllBytes(0, 255),
    };
    for (const std::string& s : seeds)
        fuzz::ScoreRecordOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

} // namespace
} // namespace vv
