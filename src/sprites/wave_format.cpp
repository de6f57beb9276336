#include "sprites/wave_format.h"

#include <algorithm>

#include "sprites/byte_io.h"

namespace vv {

WaveInfo ParseWave(std::span<const uint8_t> riff) {
    static constexpr const char* kBad = "Wave data is invalid";
    ByteReader in(riff, kBad);
    if (in.String(4) != "RIFF") in.Fail();
    in.U32(); // the RIFF size; often wrong in the wild, the chunks tell the truth
    if (in.String(4) != "WAVE") in.Fail();
    WaveInfo info;
    bool haveFormat = false, haveData = false;
    while (in.Left() >= 8 && !(haveFormat && haveData)) {
        const std::string id = in.String(4);
        const uint32_t size = in.U32();
        const size_t start = in.Pos();
        if (id == "fmt ") {
            if (size < 16) in.Fail();
            const uint16_t tag = in.U16();
            info.channels = in.U16();
            const uint32_t rate = in.U32();
            in.Skip(6); // byte rate, block align
            info.bitsPerSample = in.U16();
            uint16_t formatTag = tag;
            if (tag == 0xFFFE && size >= 40) {
                in.Skip(8);           // extension size, valid bits, channel mask
                formatTag = in.U16(); // first two bytes of the sub-format GUID
            }
            if (formatTag != 1 || (info.channels != 1 && info.channels != 2) ||
                (info.bitsPerSample != 8 && info.bitsPerSample != 16) || rate == 0 || rate > 1000000)
                in.Fail();
            info.sampleRate = int(rate);
            haveFormat = true;
        } else if (id == "data") {
            info.dataOffset = start;
            info.dataSize = std::min<size_t>(size, in.Left());
            haveData = true;
        }
        const size_t next = start + size_t(size) + (size & 1);
        if (next > in.Size()) break;
        in.Seek(next);
    }
    if (!haveFormat || !haveData) in.Fail();
    return info;
}

} // namespace vv
