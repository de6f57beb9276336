/*
 * Runs one table of reads through both reader flavours and checks tag matching and a writer that
 * reads back through the sticky reader. StickyByteReader records a short read and fails every
 * later call, so a parser can check once at the end. ThrowingByteReader throws the exception type
 * named by its template argument, carrying the caller's message. Apply turns each read into a
 * single int64_t, so one expected value serves every kind of operation.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/byte_io.h"

using namespace vv;

namespace {

enum class Op { U8, U16, U32, U64, I16, I32, ShortString, Bytes, Skip, Seek };

struct ReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Op op;
    std::size_t arg; // the count for Bytes, Skip and Seek
    // False when the input is too short for the read. The value is then unused and the reader must
    // report the failure.
    bool fits;
    int64_t value; // what the read yields when it fits
};

// Both flavours run the same reads; only how they report a short one differs.
template <class Reader> int64_t Apply(Reader& r, const ReadCase& c) {
    // Numeric reads return their value, ShortString and Bytes return a length, and Skip and Seek
    // return the position afterwards. U64 is cast to int64_t, which keeps 0x0807060504030201 exact
    // because its top byte is below 0x80.
    switch (c.op) {
    case Op::U8:
        return r.U8();
    case Op::U16:
        return r.U16();
    case Op::U32:
        return r.U32();
    case Op::U64:
        return int64_t(r.U64());
    case Op::I16:
        return r.I16();
    case Op::I32:
        return r.I32();
    case Op::ShortString:
        return int64_t(r.ShortString().size());
    case Op::Bytes:
        return int64_t(r.Bytes(c.arg).size());
    case Op::Skip:
        r.Skip(c.arg);
        return int64_t(r.Pos());
    case Op::Seek:
        r.Seek(c.arg);
        return int64_t(r.Pos());
    }
    // Reached only if the op is none of the listed enumerators.
    return -1;
}

// "length past the end" has a length byte of 5 but only two characters after it. In "count that
// would wrap", SIZE_MAX added to position 0 wraps around, and the reader must still refuse it.
// Seeking to 2 on two bytes fits, while 3 does not.
const std::vector<ReadCase> kReads = {
    {"u8", {0xAB}, Op::U8, 0, true, 0xAB},
    {"u16 little-endian", {0x34, 0x12}, Op::U16, 0, true, 0x1234},
    {"u32 little-endian", {0x78, 0x56, 0x34, 0x12}, Op::U32, 0, true, 0x12345678},
    {"u64 little-endian", {1, 2, 3, 4, 5, 6, 7, 8}, Op::U64, 0, true, 0x0807060504030201},
    {"i16 sign", {0xFE, 0xFF}, Op::I16, 0, true, -2},
    {"i32 sign", {0x00, 0x00, 0x00, 0x80}, Op::I32, 0, true, INT32_MIN},
    {"short string", {3, 'a', 'b', 'c'}, Op::ShortString, 0, true, 3},
    {"seek to the end", {1, 2}, Op::Seek, 2, true, 2},
    {"empty input", {}, Op::U8, 0, false, 0},
    {"u16 one byte short", {1}, Op::U16, 0, false, 0},
    {"u32 one byte short", {1, 2, 3}, Op::U32, 0, false, 0},
    {"u64 half there", {1, 2, 3, 4}, Op::U64, 0, false, 0},
    {"length past the end", {5, 'a', 'b'}, Op::ShortString, 0, false, 0},
    {"count that would wrap", {1, 2}, Op::Bytes, SIZE_MAX, false, 0},
    {"skip past the end", {1, 2}, Op::Skip, 3, false, 0},
    {"seek past the end", {1, 2}, Op::Seek, 3, false, 0},
};

} // namespace

TEST(ByteIo, StickyReaderReadsInBoundsAndFailsForGoodPastTheEnd) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.name);
        StickyByteReader r(c.bytes);
        const int64_t got = Apply(r, c);
        EXPECT_EQ(r.Ok(), c.fits);
        if (c.fits) {
            EXPECT_EQ(got, c.value);
            continue;
        }
        // A short read yields nothing, and the failure sticks: later reads of
        // bytes that are there fail too, so a parser checks once at the end.
        EXPECT_EQ(r.Left(), 0u);
        EXPECT_FALSE(r.AtEnd());
        // Even a seek back to the start, which would be in range, is refused once the reader has
        // failed.
        EXPECT_FALSE(r.Seek(0));
        EXPECT_EQ(r.U8(), 0u);
        EXPECT_FALSE(r.Ok());
    }
}

TEST(ByteIo, ThrowingReaderThrowsTheCallersErrorWithItsMessage) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.name);
        // The template argument picks the exception type, and the second argument becomes its
        // what() text.
        ThrowingByteReader<std::out_of_range> r(c.bytes, "damaged");
        if (c.fits) {
            EXPECT_EQ(Apply(r, c), c.value);
            continue;
        }
        try {
            Apply(r, c);
            // Reached only when Apply returned without throwing.
            ADD_FAILURE() << "a short read returned";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "damaged");
        }
    }
}

TEST(ByteIo, TagsMatchExactlyOrFailTheRecord) {
    const std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 0};
    StickyByteReader good(riff);
    // A match consumes the four tag bytes, leaving the trailing zero.
    EXPECT_TRUE(good.Tag("RIFF"));
    EXPECT_EQ(good.Left(), 1u);
    // "RIFX" differs in one byte, "RIFFXX" runs past the five bytes there, and "riff" shows the
    // match is case-sensitive. Every mismatch also fails the reader.
    for (std::string_view other : {"RIFX", "RIFFXX", "riff"}) {
        StickyByteReader bad(riff);
        EXPECT_FALSE(bad.Tag(other)) << other;
        EXPECT_FALSE(bad.Ok());
    }
}

TEST(ByteIo, WriterRoundTripsThroughTheReader) {
    ByteWriter w;
    w.U8(0x01);
    w.U16(0xBEEF);
    w.I16(-3);
    // sizeAt is 5 (1 + 2 + 2), the offset of the zero U32 that PatchU32 later fills in.
    const std::size_t sizeAt = w.Size();
    w.U32(0);
    w.I32(-123456789);
    w.ShortString("abc");
    w.ShortString(std::string(300, 'x')); // cut to what a length byte holds
    w.Zeros(2);
    w.PatchU32(sizeAt, 0xCAFEF00D);
    w.PatchU16(0, 0x0201); // overwrites the first byte and the low byte of 0xBEEF

    const std::vector<uint8_t> bytes = w.Take();
    // "abc" takes 4 bytes with its length byte. The cut string takes 256: one length byte plus 255
    // characters.
    EXPECT_EQ(bytes.size(), 1u + 2 + 2 + 4 + 4 + 4 + 256 + 2);
    StickyByteReader r(bytes);
    EXPECT_EQ(r.U8(), 0x01);
    // The patch put 01 at offset 0 and 02 at offset 1, so the U16 at offsets 1 and 2 reads 02 BE,
    // giving 0xBE02.
    EXPECT_EQ(r.U16(), 0xBE02);
    EXPECT_EQ(r.I16(), -3);
    EXPECT_EQ(r.U32(), 0xCAFEF00Du);
    EXPECT_EQ(r.I32(), -123456789);
    EXPECT_EQ(r.ShortString(), "abc");
    EXPECT_EQ(r.ShortString(), std::string(255, 'x'));
    EXPECT_EQ(r.U16(), 0);
    EXPECT_TRUE(r.AtEnd());
}
