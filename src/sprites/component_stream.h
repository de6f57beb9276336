#pragma once
// The resource-framed component stream that packages are stored in: a
// resource header, "TPF0", the root object's class and name, then tagged
// property values. Read into a small value tree so the lists can pick the
// properties they know and ignore the rest.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vv {

struct StreamProperty;
using StreamItem = std::vector<StreamProperty>;

// Value tags as they appear in the stream.
enum class StreamTag : uint8_t {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
};

struct StreamValue {
    enum class Kind { Int, String, Bool, Binary, Collection, Other };
    Kind kind = Kind::Other;
    int64_t integer = 0;
    bool boolean = false;
    std::string text;           // String: Windows-1251 text
    std::vector<uint8_t> bytes; // Binary, when built to be written
    // Binary as read: where the value lies in the input it was read from,
    // valid while that input is (pictures are most of a package: no copy).
    std::span<const uint8_t> view;
    std::vector<StreamItem> items; // Collection
};

struct StreamProperty {
    std::string name;
    StreamValue value;
};

struct ComponentStream {
    std::string className;
    std::string objectName;
    std::vector<StreamProperty> properties;
};

// Throws EPackageError("Invalid stream format") on anything malformed.
// Binary values are views into `file`.
ComponentStream ReadComponentStream(std::span<const uint8_t> file);

// Writes the resource header (named after the root class, upper case) and the
// stream. Integers take the smallest of the three widths that holds them.
// A binary value is written from its bytes, or from its view when it has none.
std::vector<uint8_t> WriteComponentStream(const ComponentStream& stream);

// The bytes of a binary value, wherever they are held.
inline std::span<const uint8_t> BinaryBytes(const StreamValue& v) {
    return v.bytes.empty() ? v.view : std::span<const uint8_t>(v.bytes);
}

// Helpers for building values.
StreamValue IntValue(int64_t v);
StreamValue BoolValue(bool v);
StreamValue StringValue(std::string v);
StreamValue BinaryValue(std::span<const uint8_t> bytes);

} // namespace vv
