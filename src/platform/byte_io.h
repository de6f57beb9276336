#pragma once
// The one little-endian reader and writer every file format and network record
// goes through. Outside bytes are hostile, so no read ever goes past the end:
// the sticky reader turns a short read into a failed state a parser checks once
// at the end of a record; the throwing reader throws the caller's error with
// the caller's message at the first short read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vv {

class StickyByteReader {
  public:
    explicit StickyByteReader(std::span<const uint8_t> data) : data_(data) {}

    bool Ok() const { return ok_; }
    // Marks the record bad; every later read fails too.
    void Fail() { ok_ = false; }
    std::size_t Pos() const { return pos_; }
    std::size_t Size() const { return data_.size(); }
    std::size_t Left() const { return ok_ ? data_.size() - pos_ : 0; }
    // Read exactly to the end without a failure.
    bool AtEnd() const { return ok_ && pos_ == data_.size(); }

    // False, and failed from then on, when fewer than n bytes are left.
    bool Need(std::size_t n) {
        if (!ok_ || n > data_.size() - pos_) ok_ = false;
        return ok_;
    }
    bool Seek(std::size_t pos) {
        if (!ok_ || pos > data_.size()) ok_ = false;
        if (ok_) pos_ = pos;
        return ok_;
    }
    bool Skip(std::size_t n) {
        if (Need(n)) pos_ += n;
        return ok_;
    }

    // A failed read returns zero (or nothing) and does not move.
    uint8_t U8() { return Need(1) ? data_[pos_++] : 0; }
    uint16_t U16() {
        if (!Need(2)) return 0;
        const auto v = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        const uint32_t v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 |
                           uint32_t(data_[pos_ + 2]) << 16 | uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    uint64_t U64() {
        if (!Need(8)) return 0;
        const uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
    int8_t I8() { return int8_t(U8()); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }

    std::span<const uint8_t> Bytes(std::size_t n) {
        if (!Need(n)) return {};
        const auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::string String(std::size_t n) {
        const auto b = Bytes(n);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // A length byte followed by that many characters.
    std::string ShortString() { return String(U8()); }
    // The next bytes must be exactly `tag`; anything else fails the record.
    bool Tag(std::string_view tag) {
        const auto b = Bytes(tag.size());
        if (ok_ &&
            !std::equal(tag.begin(), tag.end(), b.begin(), [](char c, uint8_t u) { return uint8_t(c) == u; }))
            ok_ = false;
        return ok_;
    }

    std::span<const uint8_t> Rest() const { return ok_ ? data_.subspan(pos_) : std::span<const uint8_t>{}; }

  private:
    std::span<const uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Throws Error(message) at the first read past the end, so a parser reads a
// record straight through and a damaged one never yields a half-read value.
template <class Error> class ThrowingByteReader {
  public:
    ThrowingByteReader(std::span<const uint8_t> data, const char* failMessage)
        : in_(data), fail_(failMessage) {}

    std::size_t Pos() const { return in_.Pos(); }
    std::size_t Size() const { return in_.Size(); }
    std::size_t Left() const { return in_.Left(); }
    bool AtEnd() const { return in_.Pos() >= in_.Size(); }

    [[noreturn]] void Fail() const { throw Error(fail_); }
    void Need(std::size_t n) const {
        if (n > Left()) Fail();
    }
    void Seek(std::size_t pos) { Check(in_.Seek(pos)); }
    void Skip(std::size_t n) { Check(in_.Skip(n)); }

    uint8_t U8() { return Checked(in_.U8()); }
    uint16_t U16() { return Checked(in_.U16()); }
    uint32_t U32() { return Checked(in_.U32()); }
    uint64_t U64() { return Checked(in_.U64()); }
    int8_t I8() { return int8_t(U8()); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }
    std::span<const uint8_t> Bytes(std::size_t n) { return Checked(in_.Bytes(n)); }
    std::string String(std::size_t n) { return Checked(in_.String(n)); }
    std::string ShortString() { return String(U8()); }
    std::span<const uint8_t> Rest() const { return in_.Rest(); }

  private:
    void Check(bool ok) const {
        if (!ok) Fail();
    }
    template <class T> T Checked(T value) const {
        Check(in_.Ok());
        return value;
    }

    StickyByteReader in_;
    const char* fail_;
};

class ByteWriter {
  public:
    ByteWriter() = default;
    // Room for a record whose size is known up front.
    explicit ByteWriter(std::size_t reserve) { out_.reserve(reserve); }

    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void I16(int16_t v) { U16(uint16_t(v)); }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void Chars(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
    // Callers keep short strings under 256 bytes; longer ones are cut.
    void ShortString(std::string_view s) {
        if (s.size() > 255) s = s.substr(0, 255);
        U8(uint8_t(s.size()));
        Chars(s);
    }
    // Fills in a size or count once what it measures has been written.
    void PatchU16(std::size_t at, uint16_t v) {
        out_[at] = uint8_t(v);
        out_[at + 1] = uint8_t(v >> 8);
    }
    void PatchU32(std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    }
    std::size_t Size() const { return out_.size(); }
    std::vector<uint8_t>& Data() { return out_; }
    const std::vector<uint8_t>& Data() const { return out_; }
    std::vector<uint8_t> Take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
};

} // namespace vv
