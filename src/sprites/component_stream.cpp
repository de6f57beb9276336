/*
 * Reads and writes the component stream. Parser walks the resource header, the "TPF0" signature
 * and the root object's tagged properties into a StreamValue tree, and Writer emits the same
 * layout from such a tree. Both recurse through Properties and Value, and collection items hold
 * nested property lists. The parser bounds that recursion by depth and reports malformed input
 * through the reader's Fail, which throws with kInvalidStream. Tags the tree has no kind for are
 * read only to step past them, so a written stream keeps just the kinds it models, and Ident
 * strings come back as plain strings.
 */
#include "sprites/component_stream.h"

#include <algorithm>

#include "platform/cp1251.h"
#include "sprites/byte_io.h"

namespace vv {
namespace {

// Collections nest inside items; a hostile file could nest them deeply
// enough to exhaust the stack.
constexpr int kMaxDepth = 32;

// Each 16-bit unit is encoded to UTF-8 and the result converted by Utf8ToCp1251; for example
// U+0410 becomes 0xD0 0x90 (0xC0 | 0x410 >> 6, then 0x80 | 0x10). Units never exceed 0xFFFF, so
// three bytes are the most any unit needs.
std::string Utf16ToCp1251(std::span<const uint8_t> bytes) {
    std::string utf8;
    // A trailing odd byte is half a character and is left out.
    for (StickyByteReader in(bytes); in.Left() >= 2;) {
        uint32_t c = in.U16();
        if (c >= 0xD800 && c <= 0xDFFF) c = '?'; // no surrogate pair maps to Windows-1251
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xC0 | c >> 6);
            utf8 += char(0x80 | (c & 0x3F));
        } else {
            utf8 += char(0xE0 | c >> 12);
            utf8 += char(0x80 | (c >> 6 & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return Utf8ToCp1251(utf8);
}

class Parser {
  public:
    explicit Parser(std::span<const uint8_t> data) : in_(data, kInvalidStream) {}

    // Checks the 0xFF marker and resource type 10, steps over the zero-terminated resource name,
    // the flags and the length word, then requires the signature before the root's class and
    // object name. Only the root's property list is read; anything after its closing zero is left
    // unread.
    ComponentStream Run() {
        // Resource header: only the marker and the type are checked.
        if (in_.U8() != 0xFF || in_.U16() != 10) in_.Fail();
        while (in_.U8() != 0) {
        }
        in_.Skip(2); // flags
        in_.Skip(4); // length of the stream
        if (in_.String(4) != "TPF0") in_.Fail();
        ComponentStream s;
        s.className = in_.ShortString();
        s.objectName = in_.ShortString();
        s.properties = Properties(0);
        return s;
    }

  private:
    // Each property is a length-prefixed name followed by one tagged value; a zero length byte
    // ends the list, so an empty list is a single zero.
    std::vector<StreamProperty> Properties(int depth) {
        std::vector<StreamProperty> props;
        for (;;) {
            uint8_t len = in_.U8();
            if (len == 0) return props;
            StreamProperty p;
            p.name = in_.String(len);
            p.value = Value(depth);
            props.push_back(std::move(p));
        }
    }

    // Widens any of the four integer tags to 64 bits with its sign; Int64 is read unsigned and
    // reinterpreted. Any other tag fails, so callers pass only a tag they expect to be an integer.
    int64_t Integer(uint8_t tag) {
        switch (StreamTag(tag)) {
        case StreamTag::Int8:
            return in_.I8();
        case StreamTag::Int16:
            return in_.I16();
        case StreamTag::Int32:
            return in_.I32();
        case StreamTag::Int64:
            return int64_t(in_.U64());
        default:
            in_.Fail();
        }
    }

    // Reads one tag and its payload. The depth check comes before the tag, so a collection or list
    // nested more than kMaxDepth levels fails instead of recursing further. Tags with no kind of
    // their own (lists, sets, floats, dates, nulls) are consumed and leave the kind Other.
    StreamValue Value(int depth) {
        if (depth > kMaxDepth) in_.Fail();
        StreamValue v;
        const uint8_t tag = in_.U8();
        switch (StreamTag(tag)) {
        case StreamTag::Int8:
        case StreamTag::Int16:
        case StreamTag::Int32:
        case StreamTag::Int64:
            v.kind = StreamValue::Kind::Int;
            v.integer = Integer(tag);
            break;
        case StreamTag::String:
        case StreamTag::Ident:
            v.kind = StreamValue::Kind::String;
            v.text = in_.ShortString();
            break;
        case StreamTag::LString:
            v.kind = StreamValue::Kind::String;
            v.text = in_.String(in_.U32());
            break;
        case StreamTag::Utf8String:
            v.kind = StreamValue::Kind::String;
            v.text = Utf8ToCp1251(in_.String(in_.U32()));
            break;
        case StreamTag::WString: {
            uint32_t chars = in_.U32();
            // Comparing against half the bytes left keeps chars * 2 from overflowing and rejects a
            // count the input cannot hold before anything is read.
            if (chars > in_.Left() / 2) in_.Fail();
            v.kind = StreamValue::Kind::String;
            v.text = Utf16ToCp1251(in_.Bytes(size_t(chars) * 2));
            break;
        }
        case StreamTag::False:
        case StreamTag::True:
            v.kind = StreamValue::Kind::Bool;
            v.boolean = tag == uint8_t(StreamTag::True);
            break;
        case StreamTag::Binary: {
            v.kind = StreamValue::Kind::Binary;
            // The value keeps a view into the input rather than a copy.
            v.view = in_.Bytes(in_.U32());
            break;
        }
        case StreamTag::Collection:
            v.kind = StreamValue::Kind::Collection;
            for (;;) {
                // Each item starts with List, or with an integer index followed by List; a zero
                // tag ends the collection.
                uint8_t t = in_.U8();
                if (t == 0) break;
                if (t != uint8_t(StreamTag::List)) {
                    Integer(t); // the optional item index, not needed
                    if (in_.U8() != uint8_t(StreamTag::List)) in_.Fail();
                }
                v.items.push_back(Properties(depth + 1));
            }
            break;
        case StreamTag::List:
            // A list of values ended by a zero tag; read to skip it.
            while (!in_.AtEnd() && in_.Rest()[0] != 0)
                Value(depth + 1);
            // The terminating zero; at the end of the input this read fails.
            in_.U8();
            break;
        case StreamTag::Set:
            // Names of the set's members, ended by an empty name.
            for (uint8_t n = in_.U8(); n != 0; n = in_.U8())
                in_.Skip(n);
            break;
        case StreamTag::Null:
        case StreamTag::Nil:
            break;
        case StreamTag::Extended:
            in_.Skip(10);
            break;
        case StreamTag::Single:
            in_.Skip(4);
            break;
        case StreamTag::Currency:
        case StreamTag::Date:
            in_.Skip(8);
            break;
        default:
            in_.Fail();
        }
        return v;
    }

    ByteReader in_;
};

class Writer {
  public:
    std::vector<uint8_t> Run(const ComponentStream& s) {
        out_.U8(0xFF);
        out_.U16(10);
        // The resource name is the class name cut to 63 characters, upper-cased with the
        // Windows-1251 table and zero-terminated; the resource type and the fixed flags word
        // follow, which Parser checks and skips.
        std::string resName = s.className.substr(0, 63);
        std::transform(resName.begin(), resName.end(), resName.begin(),
                       [](char c) { return char(Cp1251Upper(uint8_t(c))); });
        out_.Chars(resName);
        out_.U8(0);
        out_.U16(0x1030);
        // The length is written as zero and patched once the stream is complete; it counts from
        // the signature to the final byte.
        const size_t lengthAt = out_.Size();
        out_.U32(0);
        const size_t start = out_.Size();
        out_.Chars("TPF0");
        out_.ShortString(s.className);
        out_.ShortString(s.objectName);
        Properties(s.properties);
        out_.U8(0); // no child objects
        out_.PatchU32(lengthAt, uint32_t(out_.Size() - start));
        return out_.Take();
    }

  private:
    void Properties(const std::vector<StreamProperty>& props) {
        for (const auto& p : props) {
            out_.ShortString(p.name);
            Value(p.value);
        }
        out_.U8(0);
    }

    void Value(const StreamValue& v) {
        switch (v.kind) {
        case StreamValue::Kind::Int:
            // For example 100 goes out as Int8, 200 as Int16 and 70000 as Int32.
            if (v.integer >= INT8_MIN && v.integer <= INT8_MAX) {
                out_.U8(uint8_t(StreamTag::Int8));
                out_.U8(uint8_t(int8_t(v.integer)));
            } else if (v.integer >= INT16_MIN && v.integer <= INT16_MAX) {
                out_.U8(uint8_t(StreamTag::Int16));
                out_.U16(uint16_t(int16_t(v.integer)));
            } else {
                out_.U8(uint8_t(StreamTag::Int32));
                out_.I32(int32_t(v.integer));
            }
            break;
        case StreamValue::Kind::Bool:
            out_.U8(uint8_t(v.boolean ? StreamTag::True : StreamTag::False));
            break;
        case StreamValue::Kind::String:
            // Short strings hold at most 255 bytes behind a length byte; longer text takes LString
            // with a 32-bit length.
            if (v.text.size() <= 255) {
                out_.U8(uint8_t(StreamTag::String));
                out_.ShortString(v.text);
            } else {
                out_.U8(uint8_t(StreamTag::LString));
                out_.U32(uint32_t(v.text.size()));
                out_.Chars(v.text);
            }
            break;
        case StreamValue::Kind::Binary:
            out_.U8(uint8_t(StreamTag::Binary));
            // BinaryBytes prefers owned bytes, so a value built by BinaryValue writes its copy and
            // a value read from a file writes its view.
            out_.U32(uint32_t(BinaryBytes(v).size()));
            out_.Bytes(BinaryBytes(v));
            break;
        case StreamValue::Kind::Collection:
            out_.U8(uint8_t(StreamTag::Collection));
            for (const auto& item : v.items) {
                // Items are written with the List tag and no index, which Parser accepts in the
                // same way.
                out_.U8(uint8_t(StreamTag::List));
                Properties(item);
            }
            out_.U8(0);
            break;
        case StreamValue::Kind::Other:
            // Kinds the parser could not model go out as Nil.
            out_.U8(uint8_t(StreamTag::Nil));
            break;
        }
    }

    ByteWriter out_;
};

} // namespace

ComponentStream ReadComponentStream(std::span<const uint8_t> file) {
    return Parser(file).Run();
}

std::vector<uint8_t> WriteComponentStream(const ComponentStream& stream) {
    return Writer().Run(stream);
}

StreamValue IntValue(int64_t v) {
    StreamValue s;
    s.kind = StreamValue::Kind::Int;
    s.integer = v;
    return s;
}

StreamValue BoolValue(bool v) {
    StreamValue s;
    s.kind = StreamValue::Kind::Bool;
    s.boolean = v;
    return s;
}

StreamValue StringValue(std::string v) {
    StreamValue s;
    s.kind = StreamValue::Kind::String;
    s.text = std::move(v);
    return s;
}

StreamValue BinaryValue(std::span<const uint8_t> bytes) {
    StreamValue s;
    s.kind = StreamValue::Kind::Binary;
    // The bytes are copied, so the value stays usable after the source span is gone.
    s.bytes.assign(bytes.begin(), bytes.end());
    return s;
}

} // namespace vv
