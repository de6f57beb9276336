/*
 * Parses a RIFF WAVE byte image into a WaveSound whose sample span points into that image, so the
 * image must outlive the result. After the RIFF/WAVE header it walks the chunks, reading format
 * and data chunks and skipping all others, and stops once both are seen or fewer than eight bytes
 * remain. Every failed check throws through Bad.
 */
#include "platform/wave.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/byte_io.h"

namespace vv {
namespace {

// Compares the id with the name byte by byte; an id that is not four bytes long never matches.
bool IsChunk(std::span<const uint8_t> id, std::string_view name) {
    return id.size() == 4 && std::equal(name.begin(), name.end(), id.begin(),
                                        [](char c, uint8_t u) { return uint8_t(c) == u; });
}

[[noreturn]] void Bad(const char* why) {
    throw std::runtime_error(std::string("Invalid wave file: ") + why);
}

} // namespace

WaveSound ReadWaveImage(std::span<const uint8_t> image) {
    StickyByteReader riff(image);
    if (!riff.Tag("RIFF") || !riff.Skip(4) || !riff.Tag("WAVE")) Bad("no RIFF WAVE header");
    WaveSound wave;
    bool haveFormat = false, haveData = false;
    int blockAlign = 0;
    while (riff.Left() >= 8 && !(haveFormat && haveData)) {
        const auto id = riff.Bytes(4);
        const uint32_t size = riff.U32();
        const std::size_t bodyStart = riff.Pos();
        const std::size_t available = riff.Left();
        if (IsChunk(id, "fmt ")) {
            // Both the declared size and the bytes actually left must cover the 16 bytes of PCM
            // format fields, so the reads below stay inside the image.
            if (size < 16 || available < 16) Bad("short format chunk");
            StickyByteReader f(image.subspan(bodyStart));
            uint16_t tag = f.U16();
            wave.channels = f.U16();
            wave.rate = int(f.U32());
            f.Skip(6); // byte rate and block alignment follow from the rest
            wave.bits = f.U16();
            // The extensible form carries the real format in its sub-format field.
            if (tag == 0xFFFE && size >= 40 && available >= 40 && f.Seek(24)) tag = f.U16();
            if (tag != 1) Bad("not PCM");
            if (wave.channels != 1 && wave.channels != 2) Bad("not mono or stereo");
            if (wave.bits != 8 && wave.bits != 16) Bad("not 8 or 16 bits");
            if (wave.rate <= 0 || wave.rate > 384000) Bad("impossible sample rate");
            blockAlign = wave.channels * wave.bits / 8;
            haveFormat = true;
        } else if (IsChunk(id, "data")) {
            // The span is clipped to the bytes left: a claimed size of 1000 with 600 left yields
            // 600 bytes.
            const std::size_t length = std::min<std::size_t>(size, available);
            wave.samples = image.subspan(bodyStart, length);
            haveData = true;
        }
        // Chunks are padded to even sizes; a size that runs past the end ends the walk.
        const uint64_t next = uint64_t(bodyStart) + size + (size & 1);
        if (next > image.size()) break;
        riff.Seek(std::size_t(next));
    }
    if (!haveFormat) Bad("no format chunk");
    if (!haveData) Bad("no data chunk");
    // Drops a trailing partial frame: 601 bytes of 16-bit stereo (2 * 16 / 8 = 4 per frame) become
    // 600; the format checks keep blockAlign at least 1.
    wave.samples = wave.samples.first(wave.samples.size() / blockAlign * blockAlign);
    return wave;
}

} // namespace vv
