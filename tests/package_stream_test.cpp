/*
 * Tests the reader and writer of picture and sound packages kept as component streams. Stream
 * assembles a stream byte by byte through chainable helpers, with its resource header, the TPF0
 * signature and the root class, so tests can feed tags and layouts the writer never emits; End
 * closes the root. The tests check that unknown properties of every value kind are skipped and
 * that integer properties are read in any width. They also check that writer output reads back
 * intact, that damaged or truncated bytes fail with exact messages, and that deep nesting and
 * missing files are refused.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "sprites/byte_io.h"
#include "sprites/component_stream.h"
#include "sprites/dib.h"
#include "sprites/errors.h"
#include "sprites/package.h"
#include "sprites/picture_list.h"
#include "sprites/wave_list.h"
#include "support/sprite_fakes.h"

namespace vv {
namespace {

// Hand-built streams, so the reader is tested against bytes our writer
// would never produce.
struct Stream {
    // Accumulates the bytes; tests also reach through it for raw characters, as after an LString
    // length.
    ByteWriter w;
    // Writes the 0xFF marker and resource type 10 that the reader checks, a resource name, then
    // the TPF0 signature, the root class name and an empty object name.
    explicit Stream(const std::string& rootClass) {
        w.U8(0xFF);
        w.U16(10);
        w.Chars("WHATEVER NAME");
        w.U8(0);
        w.U16(0x1030);
        w.U32(0); // length: not checked
        w.Chars("TPF0");
        w.ShortString(rootClass);
        w.ShortString("");
    }
    Stream& Name(const std::string& n) {
        w.ShortString(n);
        return *this;
    }
    // A single tag byte; the caller writes the value that follows it.
    Stream& Tag(StreamTag t) {
        w.U8(uint8_t(t));
        return *this;
    }
    Stream& Byte(uint8_t b) {
        w.U8(b);
        return *this;
    }
    // The cast keeps the bit pattern, so negative values go out in two's complement.
    Stream& I16(int16_t v) {
        w.U16(uint16_t(v));
        return *this;
    }
    Stream& I32(int32_t v) {
        w.I32(v);
        return *this;
    }
    Stream& Short(const std::string& s) {
        w.ShortString(s);
        return *this;
    }
    // Writes its own Binary tag, then a 32-bit length and the bytes, so callers name the property
    // and call this without Tag.
    Stream& Binary(std::span<const uint8_t> b) {
        w.U8(uint8_t(StreamTag::Binary));
        w.U32(uint32_t(b.size()));
        w.Bytes(b);
        return *this;
    }
    // The first zero ends the root's properties and the second says there are no children; the
    // truncation test shows the reader does not need the second.
    std::vector<uint8_t> End() {
        w.U8(0); // end of root properties
        w.U8(0); // no children
        return w.Take();
    }
};

// A 2 by 1 picture whose first pixel is rgb and second black, encoded as picture data; different
// rgb values give different bytes.
std::vector<uint8_t> TinyDibData(uint32_t rgb) {
    Picture p;
    p.width = 2;
    p.height = 1;
    p.pixels = {rgb, 0x000000};
    return DibPictureData(p);
}

TEST(PackageStream, ReadsEveryTagAndSkipsWhatItDoesNotKnow) {
    const auto dib = TinyDibData(0x123456);
    Stream s(kPictureRootClass);
    // Root properties nobody asked for, one of every kind of value.
    s.Name("Extended").Tag(StreamTag::Extended);
    // An Extended value is ten raw bytes, which the reader has to skip by size.
    for (int i = 0; i < 10; ++i)
        s.Byte(uint8_t(i));
    // A set is a run of short strings ended by an empty one, written here as the zero byte.
    s.Name("Set").Tag(StreamTag::Set).Short("fsBold").Short("fsItalic").Byte(0);
    s.Name("Values").Tag(StreamTag::List).Tag(StreamTag::Int8).Byte(1).Tag(StreamTag::String).Short("x");
    // The inner list holds True and is ended by the first zero; the second zero ends the outer
    // list.
    s.Tag(StreamTag::List).Tag(StreamTag::True).Byte(0).Byte(0); // nested list, end of outer
    // A WString is a 32-bit count of UTF-16 units followed by that many 16-bit units; here the
    // count is 2.
    s.Name("Wide").Tag(StreamTag::WString).I32(2).I16(0x0416).I16('a');
    // Int64 goes out as two 32-bit halves, low half first, as SkipHeight below shows.
    s.Name("Big").Tag(StreamTag::Int64).I32(1).I32(2);
    s.Name("Single").Tag(StreamTag::Single).I32(0);
    s.Name("Money").Tag(StreamTag::Currency).I32(0).I32(0);
    s.Name("When").Tag(StreamTag::Date).I32(0).I32(0);
    s.Name("Nothing").Tag(StreamTag::Nil).Name("Null").Tag(StreamTag::Null);
    // A collection under a property the reader ignores must be skipped whole, including its item's
    // properties.
    s.Name("Other")
        .Tag(StreamTag::Collection)
        .Tag(StreamTag::List)
        .Name("Foo")
        .Tag(StreamTag::False)
        .Byte(0)
        .Byte(0);
    s.Name("List").Tag(StreamTag::Collection);
    // Item 0, preceded by an index, every property in a different width or form.
    s.Tag(StreamTag::Int8).Byte(0).Tag(StreamTag::List);
    s.Name("Name").Tag(StreamTag::LString).I32(5).w.Chars("Strip");
    s.Name("PatternWidth").Tag(StreamTag::Int16).I16(300);
    s.Name("PatternHeight").Tag(StreamTag::Int32).I32(70000);
    // uint8_t(-2) is 0xFE, which the reader takes as a signed 8-bit -2.
    s.Name("SkipWidth").Tag(StreamTag::Int8).Byte(uint8_t(-2));
    // A low half of 5 and a high half of 0 read as 5.
    s.Name("SkipHeight").Tag(StreamTag::Int64).I32(5).I32(0);
    s.Name("SystemMemory").Tag(StreamTag::True);
    s.Name("Transparent").Tag(StreamTag::False);
    // The identifier is turned into the colour value 0xFF00FF checked below.
    s.Name("TransparentColor").Tag(StreamTag::Ident).Short("clFuchsia");
    s.Name("Picture.Data").Binary(dib);
    // An item property the record has no field for is skipped.
    s.Name("Hint").Tag(StreamTag::String).Short("ignored");
    s.Byte(0);
    // Item 1: an index of the 16-bit width, a name in UTF-16, nothing else.
    s.Tag(StreamTag::Int16).I16(1).Tag(StreamTag::List);
    s.Name("Name").Tag(StreamTag::WString).I32(3).I16(0x0420).I16(0x044B).I16(0x0431); // "Рыб"
    s.Byte(0);
    s.Byte(0); // end of collection
    // 1024 zero bytes with byte 4 marked, so the check shows the table was copied into place.
    std::vector<uint8_t> table(1024, 0);
    table[4] = 0xAB;
    s.Name("List.ColorTable").Binary(table);

    const PicturePackage pkg = ReadPicturePackage(s.End());
    ASSERT_EQ(pkg.items.size(), 2u);
    const PictureRecord& a = pkg.items[0];
    EXPECT_EQ(a.Name, "Strip");
    EXPECT_EQ(a.PatternWidth, 300);
    EXPECT_EQ(a.PatternHeight, 70000);
    EXPECT_EQ(a.SkipWidth, -2);
    EXPECT_EQ(a.SkipHeight, 5);
    EXPECT_TRUE(a.SystemMemory);
    EXPECT_FALSE(a.Transparent);
    EXPECT_EQ(a.TransparentColor, 0xFF00FFu);
    EXPECT_EQ(a.data, dib);
    const PictureRecord& b = pkg.items[1];
    // The UTF-16 name is stored in CP1251, so it is compared with the same text converted.
    EXPECT_EQ(b.Name, Utf8ToCp1251("Рыб"));
    EXPECT_EQ(b.PatternWidth, 0);
    EXPECT_FALSE(b.SystemMemory);
    EXPECT_TRUE(b.Transparent); // missing properties keep their defaults
    EXPECT_EQ(b.TransparentColor, 0u);
    EXPECT_TRUE(b.data.empty());
    EXPECT_EQ(pkg.colorTable[4], 0xAB);
}

TEST(PackageStream, SoundPackageIntegersInAnyWidth) {
    // The count is written in varying widths, little-endian: 0x10 0x27 is 0x2710, which is 10000,
    // and 0xA0 0x86 0x01 0x00 is 0x186A0, which is 100000; Int8 0xFF is -1 and reads as 0.
    struct Case {
        StreamTag tag;
        std::vector<uint8_t> bytes;
        int32_t expected;
    } cases[] = {
        {StreamTag::Int8, {3}, 3},
        {StreamTag::Int16, {0x10, 0x27}, 10000},
        {StreamTag::Int32, {0xA0, 0x86, 0x01, 0x00}, 100000},
        {StreamTag::Int8, {0xFF}, 0}, // negative counts read as no limit
    };
    for (const Case& c : cases) {
        Stream s(kWaveRootClass);
        s.Name("List").Tag(StreamTag::Collection).Tag(StreamTag::List);
        s.Name("Name").Tag(StreamTag::String).Short("Beep");
        s.Name("MaxPlayingCount").Tag(c.tag);
        for (uint8_t b : c.bytes)
            s.Byte(b);
        s.Name("Looped").Tag(StreamTag::True);
        // The first zero ends the item and the second ends the collection; End then closes the
        // root.
        s.Byte(0).Byte(0);
        TWaveCollection list;
        list.LoadFromMemory(s.End());
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list[0].MaxPlayingCount, c.expected) << int(c.tag);
        EXPECT_TRUE(list[0].Looped);
    }
}

TEST(PackageStream, WriterAndReaderRoundTrip) {
    PicturePackage pics;
    for (int i = 0; i < 3; ++i) {
        PictureRecord r;
        r.Name = "Pic" + std::to_string(i);
        // Widths 0, 200 and 400 and heights 0, -40000 and -80000 leave the 8- and 16-bit ranges,
        // and SkipHeight 127, 128 and 129 crosses the 8-bit limit, so the writer must choose wider
        // tags.
        r.PatternWidth = i * 200;     // 0, then widths needing 16 bits
        r.PatternHeight = -i * 40000; // and 32 bits
        r.SkipWidth = i;
        r.SkipHeight = 127 + i;
        r.SystemMemory = i == 1;
        r.Transparent = i != 2;
        r.TransparentColor = i == 0 ? 0 : 0xFFFFFF;
        // Item 1 has no picture data, so an empty Picture.Data also has to read back empty.
        if (i != 1) r.data = TinyDibData(0x010203 * i);
        pics.items.push_back(r);
    }
    pics.colorTable[1023] = 7;
    const PicturePackage back = ReadPicturePackage(WritePicturePackage(pics));
    ASSERT_EQ(back.items.size(), pics.items.size());
    for (size_t i = 0; i < pics.items.size(); ++i) {
        const auto &x = pics.items[i], &y = back.items[i];
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.PatternWidth, y.PatternWidth);
        EXPECT_EQ(x.PatternHeight, y.PatternHeight);
        EXPECT_EQ(x.SkipWidth, y.SkipWidth);
        EXPECT_EQ(x.SkipHeight, y.SkipHeight);
        EXPECT_EQ(x.SystemMemory, y.SystemMemory);
        EXPECT_EQ(x.Transparent, y.Transparent);
        EXPECT_EQ(x.TransparentColor, y.TransparentColor);
        EXPECT_EQ(x.data, y.data);
    }
    EXPECT_EQ(back.colorTable, pics.colorTable);

    SoundPackage sounds;
    // The fields are name, wave bytes, looped and the playing-count limit.
    sounds.items.push_back({"Beep", {1, 2, 3}, false, 2});
    sounds.items.push_back({Utf8ToCp1251("Звук"), {}, true, 0});
    const SoundPackage sb = ReadSoundPackage(WriteSoundPackage(sounds));
    ASSERT_EQ(sb.items.size(), 2u);
    EXPECT_EQ(sb.items[0].Name, "Beep");
    EXPECT_EQ(sb.items[0].Wave, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(sb.items[0].MaxPlayingCount, 2);
    EXPECT_EQ(sb.items[1].Name, Utf8ToCp1251("Звук"));
    EXPECT_TRUE(sb.items[1].Looped);
}

// Returns the EPackageError text. Any other exception comes back prefixed "other: " so it can
// never equal an expected message, and "no error" means nothing was thrown.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EPackageError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no error";
}

TEST(PackageStream, DamagedPackagesFailWithTheirMessages) {
    PicturePackage pics;
    PictureRecord r;
    r.Name = "A";
    r.data = TinyDibData(0xFFFFFF);
    pics.items.push_back(r);
    const std::vector<uint8_t> good = WritePicturePackage(pics);
    // The offset of the first occurrence of text within the writer's output.
    auto find = [&](const std::string& text) {
        return size_t(std::search(good.begin(), good.end(), text.begin(), text.end()) - good.begin());
    };
    // A copy of good with bytes overwritten from `at`; the length stays the same.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + std::ptrdiff_t(at));
        return copy;
    };
    const size_t tpf0 = find("TPF0");
    const size_t dib = find("TDIB") + 4; // the DIB header starts here
    // Offsets in the cases: List + 4 is the tag byte right after that property name, and
    // Picture.Data + 13 skips the 12-character name and the Binary tag to reach the 32-bit length.
    // From the DIB header start, 8, 14 and 16 are the height, bit-count and compression fields.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"empty file", {}, kInvalidStream},
        {"no resource marker", patched(0, {0xFE}), kInvalidStream},
        {"wrong resource type", patched(1, {11, 0}), kInvalidStream},
        {"no TPF0", patched(tpf0, {'T', 'P', 'F', '1'}), kInvalidStream},
        {"unknown value tag", patched(find("List") + 4, {99}), kInvalidStream},
        {"binary longer than the file", patched(find("Picture.Data") + 13, {0xFF, 0xFF, 0xFF, 0x7F}),
         kInvalidStream},
        {"DIB header of 41 bytes", patched(dib, {41}), kInvalidDib},
        {"DIB of 3 bits per pixel", patched(dib + 14, {3}), kInvalidDib},
        {"DIB compressed as JPEG", patched(dib + 16, {4}), kInvalidDib},
        {"DIB taller than its data", patched(dib + 8, {0x00, 0x10}), kInvalidDib},
        {"picture kind we cannot read", patched(find("TDIB"), {'T', 'I', 'C', 'O'}),
         "Picture kind 'TICO' cannot be read"},
    };
    // Each damaged package is loaded as pictures and must fail with exactly its message.
    for (const Case& c : cases) {
        EXPECT_EQ(MessageOf([&] {
                      TPictureCollection list;
                      list.LoadFromMemory(c.bytes);
                  }),
                  c.message)
            << c.what;
    }
    // A sound package is not a picture package, and the other way round.
    SoundPackage sounds;
    sounds.items.push_back({"Beep", {}, false, 0});
    EXPECT_EQ(MessageOf([&] { TPictureCollection().LoadFromMemory(WriteSoundPackage(sounds)); }),
              kInvalidStream);
    EXPECT_EQ(MessageOf([&] { TWaveCollection().LoadFromMemory(good); }), kInvalidStream);
    // A sound entry whose wave is not a RIFF WAVE image.
    sounds.items[0].Wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    // A RIFF header whose form type is AVI rather than WAVE.
    EXPECT_EQ(MessageOf([&] { TWaveCollection().LoadFromMemory(WriteSoundPackage(sounds)); }),
              "Wave data is invalid");
}

TEST(PackageStream, EveryTruncationFailsCleanly) {
    PicturePackage pics;
    for (const char* name : {"One", "Two"}) {
        PictureRecord r;
        r.Name = name;
        r.PatternWidth = 1;
        r.data = TinyDibData(0x00FF00);
        pics.items.push_back(r);
    }
    const auto good = WritePicturePackage(pics);
    // The last byte (the empty list of child objects) is not needed.
    for (size_t n = 0; n + 1 < good.size(); ++n) {
        std::span<const uint8_t> prefix(good.data(), n);
        const std::string m = MessageOf([&] { TPictureCollection().LoadFromMemory(prefix); });
        // Either message is accepted, but any other exception shows up as "other:" and fails the
        // test.
        EXPECT_TRUE(m == kInvalidStream || m == kInvalidDib) << n << ": " << m;
    }
}

TEST(PackageStream, DeeplyNestedCollectionsAreRefused) {
    Stream s(kPictureRootClass);
    s.Name("List");
    // Ten thousand collections, each opening a list and a property, nest inside one another; the
    // reader must refuse the stream with its usual message.
    for (int i = 0; i < 10000; ++i)
        s.Tag(StreamTag::Collection).Tag(StreamTag::List).Name("X");
    EXPECT_EQ(MessageOf([&] { ReadComponentStream(s.End()); }), kInvalidStream);
}

TEST(PackageStream, MissingOrUnreadableFileIsAFileError) {
    // nope.dxg is never created, and the folder itself cannot be read as a file.
    fakes::TempDir dir;
    TPictureCollection pics;
    EXPECT_THROW(pics.LoadFromFile(dir / "nope.dxg"), EFileError);
    EXPECT_THROW(pics.LoadFromFile(dir.Path()), EFileError); // a folder
    TWaveCollection waves;
    EXPECT_THROW(waves.LoadFromFile(dir / "nope.dxg"), EFileError);
}

} // namespace
} // namespace vv
