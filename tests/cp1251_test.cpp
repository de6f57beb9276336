/*
 * Checks UTF-8 to Windows-1251 conversion both ways, single-byte case folding in Windows-1251, and
 * ShortString, a fixed-capacity string that drops text past its capacity.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "platform/short_string.h"

namespace vv {
namespace {

TEST(Cp1251, RoundTripsRussianText) {
    const std::string utf8 = "Водоворот Мультиплэйер Ёё №";
    const std::string cp = Utf8ToCp1251(utf8);
    // Every character, Cyrillic or not, takes one byte: 9 + 1 + 12 + 1 + 2 + 1 + 1 = 27.
    EXPECT_EQ(cp.size(), 27u);
    EXPECT_EQ(uint8_t(cp[0]), 0xC2); // В
    EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

TEST(Cp1251, BrokenUtf8BecomesQuestionMarks) {
    // A lead byte cut off at the end of the input becomes a single '?'.
    EXPECT_EQ(Utf8ToCp1251("a\xD0"), "a?");
    EXPECT_EQ(Utf8ToCp1251("\xFF"
                           "b"),
              "?b");
    // A valid three-byte sequence with no single-byte form also becomes one '?'.
    EXPECT_EQ(Utf8ToCp1251("\xE4\xB8\xAD"), "?"); // no Windows-1251 form
}

TEST(Cp1251, CaseFoldingCoversCyrillicAndLatin) {
    struct Case {
        uint8_t upper, lower;
    } cases[] = {{'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xDF, 0xFF},
                 {0xA8, 0xB8}, {0xB2, 0xB3}, {0xAF, 0xBF}};
    for (auto c : cases) {
        EXPECT_EQ(Cp1251Lower(c.upper), c.lower) << int(c.upper);
        EXPECT_EQ(Cp1251Upper(c.lower), c.upper) << int(c.lower);
    }
    EXPECT_EQ(Cp1251Lower('1'), '1');
}

TEST(ShortString, AppendPastCapacityIsDropped) {
    ShortString<3> s;
    EXPECT_TRUE(s.Append('1'));
    EXPECT_TRUE(s.Append('2'));
    EXPECT_TRUE(s.Append('3'));
    EXPECT_FALSE(s.Append('4'));
    EXPECT_EQ(s.View(), "123");
    ShortString<10> t("a much longer text");
    EXPECT_EQ(t.View(), "a much lon");
}

TEST(ShortString, CorruptLengthByteStaysInsideTheBuffer) {
    ShortString<10> s;
    // len is set past the capacity of 10. Length and View clamp to the buffer instead of reading
    // beyond it.
    s.len = 200;
    EXPECT_EQ(s.Length(), 10u);
    EXPECT_EQ(s.View().size(), 10u);
}

} // namespace
} // namespace vv
