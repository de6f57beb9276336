#pragma once
// Picture and sound packages: the entries as they are stored, read from and
// written to the component stream.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sprites/picture.h"

namespace vv {

inline constexpr const char* kPictureRootClass = "TPictureCollectionComponent";
inline constexpr const char* kWaveRootClass = "TWaveCollectionComponent";

struct PictureRecord {
    std::string Name; // Windows-1251
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;
    int32_t SkipWidth = 0;
    int32_t SkipHeight = 0;
    bool SystemMemory = false;
    bool Transparent = true;
    uint32_t TransparentColor = 0; // 0x00BBGGRR
    // The stored picture: a short string naming its kind, then that kind's
    // data. Empty when the entry has no picture.
    std::vector<uint8_t> data;
    // Read with `copyPictures` off: the stored picture where it lies in the
    // package bytes, valid while they are; `data` is then empty.
    std::span<const uint8_t> stored;
    std::span<const uint8_t> Stored() const { return data.empty() ? stored : std::span<const uint8_t>(data); }
};

struct SoundRecord {
    std::string Name;
    std::vector<uint8_t> Wave; // a RIFF WAVE image, or empty
    bool Looped = false;
    int32_t MaxPlayingCount = 0;
};

struct PicturePackage {
    std::vector<PictureRecord> items;
    std::array<uint8_t, 1024> colorTable{};
};

struct SoundPackage {
    std::vector<SoundRecord> items;
};

// Throw EPackageError("Invalid stream format") on a damaged stream.
PicturePackage ReadPicturePackage(std::span<const uint8_t> file, bool copyPictures = true);
SoundPackage ReadSoundPackage(std::span<const uint8_t> file);

std::vector<uint8_t> WritePicturePackage(const PicturePackage& package);
std::vector<uint8_t> WriteSoundPackage(const SoundPackage& package);

// Decodes stored picture data ("TDIB", "TBitmap", "TJPEGImage"). An empty
// record gives an empty picture; a kind we cannot read fails with a message
// naming it.
// A picture of more than `maxPixels` is refused as damaged.
Picture DecodePictureData(std::span<const uint8_t> data, int64_t maxPixels = kMaxPicturePixels);
// The kind named by stored picture data, or "" when there is none.
std::string PictureKind(std::span<const uint8_t> data);

// Stored picture data for a decoded picture ("TDIB") or for JPEG file bytes
// kept as they are ("TJPEGImage").
std::vector<uint8_t> DibPictureData(const Picture& picture);
std::vector<uint8_t> JpegPictureData(std::span<const uint8_t> jpeg);

// A file's bytes mapped read-only (read into memory where it cannot be
// mapped). Pages already used can be let go while the rest is read on.
class MappedFile {
  public:
    // EFileError naming the file when it cannot be read.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::span<const uint8_t> Bytes() const { return {data_, size_}; }
    // Gives back the memory of the whole pages before `end` (a pointer into
    // Bytes()); they read back from the file if they are touched again.
    void Release(const uint8_t* end);

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::vector<uint8_t> copy_;
};

// Whole file into memory; EFileError naming the file when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

} // namespace vv
