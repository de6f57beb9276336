#pragma once
// Little-endian readers and writers over byte buffers. The reader never trusts
// a length it read: every access is checked against the end of the buffer and
// fails with the caller's message.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sprites/errors.h"

namespace vv {

class ByteReader {
  public:
    ByteReader(std::span<const uint8_t> data, const char* failMessage) : data_(data), fail_(failMessage) {}

    size_t Pos() const { return pos_; }
    size_t Size() const { return data_.size(); }
    size_t Left() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }

    [[noreturn]] void Fail() const { throw EPackageError(fail_); }
    void Need(size_t n) const {
        if (n > Left()) Fail();
    }
    void Seek(size_t pos) {
        if (pos > data_.size()) Fail();
        pos_ = pos;
    }
    void Skip(size_t n) {
        Need(n);
        pos_ += n;
    }

    uint8_t U8() {
        Need(1);
        return data_[pos_++];
    }
    uint16_t U16() {
        Need(2);
        uint16_t v = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 |
                     uint32_t(data_[pos_ + 2]) << 16 | uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    uint64_t U64() {
        uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
    int8_t I8() { return int8_t(U8()); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }

    std::span<const uint8_t> Bytes(size_t n) {
        Need(n);
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::string String(size_t n) {
        auto b = Bytes(n);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // A length byte followed by that many characters.
    std::string ShortString() { return String(U8()); }

    std::span<const uint8_t> Rest() const { return data_.subspan(pos_); }

  private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    const char* fail_;
};

class ByteWriter {
  public:
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void Chars(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    // Callers keep short strings under 256 bytes; longer ones are cut.
    void ShortString(std::string_view s) {
        if (s.size() > 255) s = s.substr(0, 255);
        U8(uint8_t(s.size()));
        Chars(s);
    }
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_[at + i] = uint8_t(v >> (8 * i));
    }
    size_t Size() const { return out_.size(); }
    std::vector<uint8_t>& Data() { return out_; }
    std::vector<uint8_t> Take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
};

} // namespace vv
