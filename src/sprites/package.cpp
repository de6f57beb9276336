/*
 * Converts picture and sound packages between the generic component stream and typed records,
 * builds and decodes the stored picture data inside picture entries, and reads or writes whole
 * files. Readers walk the root's List collection item by item, checking each known property's
 * value kind and throwing EPackageError on a mismatch, while unknown properties are skipped.
 * Writers build the same tree back and leave out values equal to their defaults. MappedFile
 * supplies file bytes by mapping them where it can and otherwise falls back to ReadFileBytes.
 */
#include "sprites/package.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "sprites/byte_io.h"
#include "sprites/component_stream.h"
#include "sprites/dib.h"
#include "sprites/errors.h"
#include "sprites/image_files.h"

namespace vv {
namespace {

// Every kind or range mismatch in a package ends here, with the single stream-format message.
[[noreturn]] void Invalid() {
    throw EPackageError(kInvalidStream);
}

int32_t AsInt(const StreamValue& v) {
    // Integers wider than 32 bits are refused rather than truncated.
    if (v.kind != StreamValue::Kind::Int || v.integer < INT32_MIN || v.integer > INT32_MAX) Invalid();
    return int32_t(v.integer);
}

bool AsBool(const StreamValue& v) {
    if (v.kind != StreamValue::Kind::Bool) Invalid();
    return v.boolean;
}

const std::string& AsString(const StreamValue& v) {
    if (v.kind != StreamValue::Kind::String) Invalid();
    return v.text;
}

std::span<const uint8_t> AsBytes(const StreamValue& v) {
    if (v.kind != StreamValue::Kind::Binary) Invalid();
    return BinaryBytes(v);
}

std::vector<uint8_t> TakeBytes(const StreamValue& v) {
    const auto bytes = AsBytes(v);
    return {bytes.begin(), bytes.end()};
}

// Colours may be stored by the names of the sixteen standard colours.
uint32_t AsColor(const StreamValue& v) {
    // A colour stored as an integer is taken bit for bit, so -1 reads as 0xFFFFFFFF.
    if (v.kind == StreamValue::Kind::Int) return uint32_t(AsInt(v));
    static const struct {
        const char* name;
        uint32_t color;
    } kNamed[] = {
        {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
        {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF}};
    const std::string& name = AsString(v);
    for (const auto& n : kNamed)
        if (name == n.name) return n.color;
    // A string that is not one of the sixteen names is refused.
    Invalid();
}

// Returns the items of the root's List property. A root without one gives an empty list, held in a
// thread-local vector that is cleared on each call, so that reference is only good until the next
// call on the same thread.
std::vector<StreamItem>& RootList(ComponentStream& s, const char* rootClass) {
    if (s.className != rootClass) Invalid();
    static thread_local std::vector<StreamItem> none;
    none.clear();
    for (auto& p : s.properties) {
        if (p.name == "List") {
            if (p.value.kind != StreamValue::Kind::Collection) Invalid();
            return p.value.items;
        }
    }
    return none;
}

} // namespace

PicturePackage ReadPicturePackage(std::span<const uint8_t> file, bool copyPictures) {
    ComponentStream s = ReadComponentStream(file);
    PicturePackage pkg;
    // Each item becomes one record; a property named twice keeps its last value, and absent ones
    // keep the record's defaults.
    for (StreamItem& item : RootList(s, kPictureRootClass)) {
        PictureRecord r;
        for (auto& p : item) {
            // With copyPictures off, the picture bytes are only referenced through `stored`, and
            // `data` stays empty.
            if (p.name == "Name")
                r.Name = AsString(p.value);
            else if (p.name == "PatternWidth")
                r.PatternWidth = AsInt(p.value);
            else if (p.name == "PatternHeight")
                r.PatternHeight = AsInt(p.value);
            else if (p.name == "SkipWidth")
                r.SkipWidth = AsInt(p.value);
            else if (p.name == "SkipHeight")
                r.SkipHeight = AsInt(p.value);
            else if (p.name == "SystemMemory")
                r.SystemMemory = AsBool(p.value);
            else if (p.name == "Transparent")
                r.Transparent = AsBool(p.value);
            else if (p.name == "TransparentColor")
                r.TransparentColor = AsColor(p.value);
            else if (p.name == "Picture.Data" && copyPictures)
                r.data = TakeBytes(p.value);
            else if (p.name == "Picture.Data")
                r.stored = AsBytes(p.value);
        }
        pkg.items.push_back(std::move(r));
    }
    for (auto& p : s.properties) {
        if (p.name == "List.ColorTable") {
            const auto bytes = AsBytes(p.value);
            // A shorter table fills only the front of the 1024 bytes and leaves the rest zero; a
            // longer one is cut at 1024.
            if (!bytes.empty()) // an empty table has no data to copy from
                std::memcpy(pkg.colorTable.data(), bytes.data(), std::min(bytes.size(), pkg.colorTable.size()));
        }
    }
    return pkg;
}

SoundPackage ReadSoundPackage(std::span<const uint8_t> file) {
    ComponentStream s = ReadComponentStream(file);
    SoundPackage pkg;
    // The same walk as for pictures, over the sound root class; a wave is always copied.
    for (StreamItem& item : RootList(s, kWaveRootClass)) {
        SoundRecord r;
        for (auto& p : item) {
            if (p.name == "Name")
                r.Name = AsString(p.value);
            else if (p.name == "Looped")
                r.Looped = AsBool(p.value);
            else if (p.name == "MaxPlayingCount")
                r.MaxPlayingCount = AsInt(p.value);
            else if (p.name == "Wave.WAVE")
                r.Wave = TakeBytes(p.value);
        }
        pkg.items.push_back(std::move(r));
    }
    return pkg;
}

std::vector<uint8_t> WritePicturePackage(const PicturePackage& package) {
    ComponentStream s;
    s.className = kPictureRootClass;
    StreamValue list;
    list.kind = StreamValue::Kind::Collection;
    for (const PictureRecord& r : package.items) {
        // Values equal to their defaults are left out, as the reader assumes them.
        StreamItem item;
        auto add = [&](const char* name, StreamValue v) { item.push_back({name, std::move(v)}); };
        // Properties go out in alphabetical order of name.
        if (!r.Name.empty()) add("Name", StringValue(r.Name));
        if (r.PatternHeight != 0) add("PatternHeight", IntValue(r.PatternHeight));
        if (r.PatternWidth != 0) add("PatternWidth", IntValue(r.PatternWidth));
        if (!r.data.empty()) add("Picture.Data", BinaryValue(r.data));
        if (r.SkipHeight != 0) add("SkipHeight", IntValue(r.SkipHeight));
        if (r.SkipWidth != 0) add("SkipWidth", IntValue(r.SkipWidth));
        if (r.SystemMemory) add("SystemMemory", BoolValue(true));
        if (!r.Transparent) add("Transparent", BoolValue(false));
        // The colour is stored as a signed 32-bit integer, and AsColor reads it back to the same
        // bits: 0x80000000 round-trips through -2147483648.
        if (r.TransparentColor != 0) add("TransparentColor", IntValue(int32_t(r.TransparentColor)));
        list.items.push_back(std::move(item));
    }
    s.properties.push_back({"List", std::move(list)});
    // The colour table is always written whole, all 1024 bytes, even when it is all zero.
    s.properties.push_back({"List.ColorTable", BinaryValue(package.colorTable)});
    return WriteComponentStream(s);
}

std::vector<uint8_t> WriteSoundPackage(const SoundPackage& package) {
    ComponentStream s;
    s.className = kWaveRootClass;
    StreamValue list;
    list.kind = StreamValue::Kind::Collection;
    for (const SoundRecord& r : package.items) {
        StreamItem item;
        if (!r.Name.empty()) item.push_back({"Name", StringValue(r.Name)});
        if (r.Looped) item.push_back({"Looped", BoolValue(true)});
        if (r.MaxPlayingCount != 0) item.push_back({"MaxPlayingCount", IntValue(r.MaxPlayingCount)});
        if (!r.Wave.empty()) item.push_back({"Wave.WAVE", BinaryValue(r.Wave)});
        list.items.push_back(std::move(item));
    }
    s.properties.push_back({"List", std::move(list)});
    return WriteComponentStream(s);
}

std::string PictureKind(std::span<const uint8_t> data) {
    // Empty data names no kind and is not read at all.
    if (data.empty()) return {};
    ByteReader in(data, kInvalidStream);
    return in.ShortString();
}

Picture DecodePictureData(std::span<const uint8_t> data, int64_t maxPixels) {
    if (data.empty()) return {};
    ByteReader in(data, kInvalidStream);
    const std::string kind = in.ShortString();
    DibOptions dib;
    dib.maxPixels = maxPixels;
    // TDIB data runs to the end of the record, while TBitmap and TJPEGImage carry a 32-bit length
    // first; any bytes after that length are ignored.
    if (kind == "TDIB") return DecodeDib(in.Rest(), dib);
    if (kind == "TBitmap") return DecodeBmpFile(in.Bytes(in.U32()), maxPixels);
    if (kind == "TJPEGImage") return DecodeJpeg(in.Bytes(in.U32()), maxPixels);
    throw EPackageError("Picture kind '" + kind + "' cannot be read");
}

namespace {

// Kind name as a short string, then an optional 32-bit size, then the bytes.
std::vector<uint8_t> KindData(std::string_view kind, std::span<const uint8_t> bytes, bool sized) {
    // Example: kind "TJPEGImage" (10 characters) with 300 bytes, sized, gives 1 + 10 + 4 + 300 =
    // 315 bytes.
    std::vector<uint8_t> out(1 + kind.size() + (sized ? 4 : 0) + bytes.size());
    out[0] = uint8_t(kind.size());
    std::memcpy(&out[1], kind.data(), kind.size());
    size_t at = 1 + kind.size();
    if (sized) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(bytes.size() >> (8 * i));
        at += 4;
    }
    if (!bytes.empty()) std::memcpy(&out[at], bytes.data(), bytes.size());
    return out;
}

} // namespace

std::vector<uint8_t> DibPictureData(const Picture& picture) {
    // DIB data is unsized, matching DecodePictureData, which reads TDIB to the end of the record.
    return KindData("TDIB", EncodeDib(picture), false);
}

std::vector<uint8_t> JpegPictureData(std::span<const uint8_t> jpeg) {
    // JPEG bytes are kept as given behind a length, so DecodePictureData knows where they end.
    return KindData("TJPEGImage", jpeg, true);
}

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // Only a non-empty regular file is mapped; empty files, special files and failed maps all take
    // the read path below.
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        void* at = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) {
            data_ = static_cast<const uint8_t*>(at);
            size_ = size_t(info.st_size);
            mapped_ = true;
            // Read front to back, once.
            madvise(at, size_, MADV_SEQUENTIAL);
        }
    }
    // The descriptor can be closed right after mmap, because the mapping keeps its own reference
    // to the file.
    if (fd >= 0) ::close(fd);
    if (mapped_) return;
    // Falls back to reading the file, and ReadFileBytes throws EFileError when it cannot be opened
    // or read.
    copy_ = ReadFileBytes(path);
    data_ = copy_.data();
    size_ = copy_.size();
}

MappedFile::~MappedFile() {
    // Copied bytes are freed along with copy_; only a mapping needs undoing.
    if (mapped_) munmap(const_cast<uint8_t*>(data_), size_);
}

void MappedFile::Release(const uint8_t* end) {
    if (!mapped_ || end <= data_) return;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds down to whole pages from the mapping's start, which mmap aligns to a page. With
    // 4096-byte pages and end 10000 bytes in, the first 8192 bytes are dropped.
    const size_t whole = size_t(std::min(end, data_ + size_) - data_) / page * page;
    // Dropped pages of a private read-only map are read back from the file on the next touch, so
    // Bytes() stays valid afterwards.
    if (whole > 0) madvise(const_cast<uint8_t*>(data_), whole, MADV_DONTNEED);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) throw EFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    struct stat info;
    if (fstat(fileno(f.get()), &info) != 0)
        throw EFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        throw EFileError("Cannot open file \"" + path + "\". " + std::strerror(EISDIR));
    std::vector<uint8_t> bytes;
    // One read of the whole file when its size is known, then whatever follows.
    if (S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size < (off_t(1) << 31))
        bytes.reserve(size_t(info.st_size));
    uint8_t buf[65536];
    size_t n;
    if (bytes.capacity() > 0) {
        // Resizing to capacity and then shrinking to the count read handles a file that got
        // shorter since fstat.
        bytes.resize(bytes.capacity());
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    }
    // Picks up anything beyond the reserved size, such as a pipe's data or bytes appended
    // meanwhile.
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    // A read error is told apart from end of file only here, after both read stages.
    if (std::ferror(f.get())) throw EFileError("Cannot read file \"" + path + "\"");
    return bytes;
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) throw EFileError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    // fflush makes buffered write errors show up here.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0)
        throw EFileError("Cannot write file \"" + path + "\"");
}

} // namespace vv
