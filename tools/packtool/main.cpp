// packtool: builds, lists and unpacks the game's picture and sound packages.
//
//   packtool pack MANIFEST OUT.dxg
//   packtool list PACKAGE
//   packtool extract PACKAGE DIR
//
// A manifest has one entry a line, in package order; '#' starts a comment and
// paths are relative to the manifest:
//   picture NAME FILE [PatternWidth=N] [PatternHeight=N] [SkipWidth=N] [SkipHeight=N]
//                     [SystemMemory=0|1] [Transparent=0|1] [TransparentColor=0xBBGGRR]
//   sound NAME FILE [Looped=0|1] [MaxPlayingCount=N]
// FILE is a PNG, BMP or JPEG picture, or a WAV sound. In a PNG, pixels less
// than half opaque take the TransparentColor. JPEG files are stored as they
// are; the others as device-independent bitmaps.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "sprites/component_stream.h"
#include "sprites/dib.h"
#include "sprites/errors.h"
#include "sprites/image_files.h"
#include "sprites/package.h"
#include "sprites/pattern_cut.h"
#include "sprites/picture_list.h"
#include "sprites/wave_format.h"

namespace fs = std::filesystem;
using namespace vv;

namespace {

// Errors in the command line or manifest. main catches it with every other std::exception, prints
// it and exits with 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Base 0 lets the text be decimal, 0x hex or octal with a leading 0. The range, INT32_MIN through
// UINT32_MAX, lets both signed sizes and full 32-bit colours through; each caller narrows it.
// "0x00FF00" gives 65280. "12px" stops after two characters, and the used-length check rejects it.
int64_t ParseNumber(const std::string& text, const std::string& where) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used, 0);
        if (used != text.size() || v < INT32_MIN || v > UINT32_MAX) throw std::out_of_range(text);
        return v;
    } catch (const std::logic_error&) {
        throw UsageError(where + ": not a number: " + text);
    }
}

// Only the exact strings "0" and "1" are allowed; "true" or " 1" are rejected.
bool ParseFlag(const std::string& text, const std::string& where) {
    if (text == "0") return false;
    if (text == "1") return true;
    throw UsageError(where + ": expected 0 or 1, got " + text);
}

Picture LoadPictureFile(const std::vector<uint8_t>& bytes, uint32_t transparentPixel,
                        const std::string& where, bool& isJpeg) {
    isJpeg = false;
    // Tells the format from the leading magic bytes, not the file name. PNG is checked first, then
    // BMP, then JPEG.
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return DecodePng(bytes, transparentPixel);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmpFile(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        // Set before decoding so the caller can store the original JPEG bytes instead of a DIB.
        isJpeg = true;
        return DecodeJpeg(bytes);
    }
    throw UsageError(where + ": not a PNG, BMP or JPEG picture");
}

// Reads the manifest one line at a time, in order. Everything after '#' is dropped, and blank
// lines are skipped. The file is written only after every line parses, so an error leaves no
// output.
int Pack(const std::string& manifestPath, const std::string& outPath) {
    std::ifstream manifest(manifestPath);
    if (!manifest) throw EFileError("Cannot open file \"" + manifestPath + "\"");
    const fs::path base = fs::path(manifestPath).parent_path();
    PicturePackage pictures;
    SoundPackage sounds;
    std::string line;
    int lineNo = 0;
    while (std::getline(manifest, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string kind, name, file;
        if (!(words >> kind)) continue;
        // Each error names the manifest and its line, counting from 1, like "art.txt:7".
        const std::string where = manifestPath + ":" + std::to_string(lineNo);
        if (!(words >> name >> file)) throw UsageError(where + ": expected KIND NAME FILE");
        std::vector<std::pair<std::string, std::string>> options;
        for (std::string opt; words >> opt;) {
            auto eq = opt.find('=');
            if (eq == std::string::npos) throw UsageError(where + ": option without '=': " + opt);
            options.emplace_back(opt.substr(0, eq), opt.substr(eq + 1));
        }
        // The file is read before the kind is checked. A missing file stops the run even on a line
        // whose kind is later rejected.
        const std::vector<uint8_t> bytes = ReadFileBytes((base / file).string());
        if (kind == "picture") {
            PictureRecord r;
            r.Name = Utf8ToCp1251(name);
            // Options are applied in the order given, so when a key is repeated the last value
            // wins.
            for (const auto& [key, value] : options) {
                const std::string at = where + " " + key;
                if (key == "PatternWidth")
                    r.PatternWidth = int32_t(ParseNumber(value, at));
                else if (key == "PatternHeight")
                    r.PatternHeight = int32_t(ParseNumber(value, at));
                else if (key == "SkipWidth")
                    r.SkipWidth = int32_t(ParseNumber(value, at));
                else if (key == "SkipHeight")
                    r.SkipHeight = int32_t(ParseNumber(value, at));
                else if (key == "SystemMemory")
                    r.SystemMemory = ParseFlag(value, at);
                else if (key == "Transparent")
                    r.Transparent = ParseFlag(value, at);
                else if (key == "TransparentColor")
                    r.TransparentColor = uint32_t(ParseNumber(value, at)) & 0xFFFFFF;
                else
                    throw UsageError(where + ": unknown picture option " + key);
            }
            bool isJpeg = false;
            // The colour is converted before decoding because DecodePng paints pixels that are
            // less than half opaque with it.
            Picture pic = LoadPictureFile(bytes, ColorRefToPixel(r.TransparentColor), where, isJpeg);
            r.data = isJpeg ? JpegPictureData(bytes) : DibPictureData(pic);
            pictures.items.push_back(std::move(r));
        } else if (kind == "sound") {
            SoundRecord r;
            r.Name = Utf8ToCp1251(name);
            for (const auto& [key, value] : options) {
                const std::string at = where + " " + key;
                if (key == "Looped")
                    r.Looped = ParseFlag(value, at);
                else if (key == "MaxPlayingCount") {
                    int64_t n = ParseNumber(value, at);
                    if (n < 0 || n > INT32_MAX) throw UsageError(at + ": must be 0 or more");
                    r.MaxPlayingCount = int32_t(n);
                } else
                    throw UsageError(where + ": unknown sound option " + key);
            }
            // The WAV is only checked here and its parsed result discarded. Its errors are given
            // the manifest location.
            try {
                ParseWave(bytes);
            } catch (const EPackageError& e) {
                throw UsageError(where + ": " + e.what());
            }
            // The sound is stored as the original bytes.
            r.Wave = bytes;
            sounds.items.push_back(std::move(r));
        } else {
            throw UsageError(where + ": unknown entry kind " + kind);
        }
    }
    // Mixed kinds are found only once the whole manifest has been read.
    if (!pictures.items.empty() && !sounds.items.empty())
        throw UsageError(manifestPath + ": a package holds pictures or sounds, not both");
    if (pictures.items.empty() && sounds.items.empty()) throw UsageError(manifestPath + ": no entries");
    if (!pictures.items.empty()) {
        // The stored colour table: the standard colours and the entries' palettes.
        TDXImageList table;
        // Each entry is decoded again from its stored data, so the table is built from what the
        // package holds, JPEGs included.
        for (const PictureRecord& r : pictures.items)
            table.Items.Add().SetPicture(DecodePictureData(r.data));
        table.MakeColorTable();
        pictures.colorTable = table.ColorTable;
    }
    WriteFileBytes(outPath, sounds.items.empty() ? WritePicturePackage(pictures) : WriteSoundPackage(sounds));
    return 0;
}

// Tells the package kind from the class name of the stream's root component.
bool IsSoundPackage(const std::vector<uint8_t>& bytes) {
    return ReadComponentStream(bytes).className == kWaveRootClass;
}

// Copies the record's cutting fields together with the picture's real size, which PlanPatterns
// needs.
CutGeometry GeometryOf(const PictureRecord& r, const Picture& pic) {
    CutGeometry g;
    g.pictureWidth = pic.width;
    g.pictureHeight = pic.height;
    g.PatternWidth = r.PatternWidth;
    g.PatternHeight = r.PatternHeight;
    g.SkipWidth = r.SkipWidth;
    g.SkipHeight = r.SkipHeight;
    g.SystemMemory = r.SystemMemory;
    return g;
}

// Prints one tab-separated line per entry, numbered from 0 in package order. Sounds give looped,
// max playing count, channels, bits and sample rate. Pictures give size, the cutting fields, the
// flags, the colour and how many patterns PlanPatterns cuts.
int List(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    if (IsSoundPackage(bytes)) {
        const SoundPackage pkg = ReadSoundPackage(bytes);
        for (size_t i = 0; i < pkg.items.size(); ++i) {
            const SoundRecord& r = pkg.items[i];
            WaveInfo w;
            // An empty wave leaves WaveInfo as default-constructed.
            if (!r.Wave.empty()) w = ParseWave(r.Wave);
            std::printf("%zu\t%s\t%d\t%d\t%d\t%d\t%d\n", i, Cp1251ToUtf8(r.Name).c_str(), int(r.Looped),
                        r.MaxPlayingCount, w.channels, w.bitsPerSample, w.sampleRate);
        }
        return 0;
    }
    const PicturePackage pkg = ReadPicturePackage(bytes);
    for (size_t i = 0; i < pkg.items.size(); ++i) {
        const PictureRecord& r = pkg.items[i];
        const Picture pic = DecodePictureData(r.data);
        const CutPlan plan = PlanPatterns(GeometryOf(r, pic));
        std::printf("%zu\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t0x%06X\t%zu\n", i, Cp1251ToUtf8(r.Name).c_str(),
                    pic.width, pic.height, r.PatternWidth, r.PatternHeight, r.SkipWidth, r.SkipHeight,
                    int(r.SystemMemory), int(r.Transparent), unsigned(r.TransparentColor & 0xFFFFFF),
                    plan.patterns.size());
    }
    return 0;
}

// The index prefix keeps two entries with the same name from overwriting each other and keeps
// package order when the files are sorted: entry 3 named "Fish1L" becomes "3-Fish1L.png". Slashes,
// backslashes and NUL become '_' so a name can't reach another directory.
std::string FileNameFor(size_t index, const std::string& cp1251Name, const char* ext) {
    std::string name = Cp1251ToUtf8(cp1251Name);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return std::to_string(index) + "-" + name + ext;
}

int Extract(const std::string& path, const std::string& dir) {
    const auto bytes = ReadFileBytes(path);
    // Made before the package is parsed, so the directory exists even if reading fails.
    fs::create_directories(dir);
    if (IsSoundPackage(bytes)) {
        const SoundPackage pkg = ReadSoundPackage(bytes);
        for (size_t i = 0; i < pkg.items.size(); ++i)
            WriteFileBytes((fs::path(dir) / FileNameFor(i, pkg.items[i].Name, ".wav")).string(),
                           pkg.items[i].Wave);
        return 0;
    }
    const PicturePackage pkg = ReadPicturePackage(bytes);
    for (size_t i = 0; i < pkg.items.size(); ++i) {
        const Picture pic = DecodePictureData(pkg.items[i].data);
        const std::string out = (fs::path(dir) / FileNameFor(i, pkg.items[i].Name, ".png")).string();
        // Entries with no picture are reported on stderr and skipped; the rest are still written.
        if (pic.Empty()) {
            std::fprintf(stderr, "entry %zu has no picture; %s not written\n", i, out.c_str());
            continue;
        }
        if (!SavePng(pic, out)) throw EFileError("Cannot write file \"" + out + "\"");
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: packtool pack MANIFEST OUT.dxg\n"
                         "       packtool list PACKAGE\n"
                         "       packtool extract PACKAGE DIR\n");
    // Exit code 2 marks a usage error; runtime failures return 1.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Arguments are matched by exact count, so extra or missing arguments fall through to Usage.
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "pack") return Pack(args[1], args[2]);
        if (args.size() == 2 && args[0] == "list") return List(args[1]);
        if (args.size() == 3 && args[0] == "extract") return Extract(args[1], args[2]);
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
