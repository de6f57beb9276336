// Feeds arbitrary bytes to the music loader and plays whatever it accepts for
// a moment, as a damaged or foreign "Sound\1.xm" would be.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/xm_song.h"

namespace vv::fuzz {

inline void XmModuleOneInput(const uint8_t* data, std::size_t size) {
    auto song = XmSong::FromBytes(std::span<const uint8_t>(data, size));
    if (!song || !song->Start(22050)) return;
    std::vector<int16_t> buffer(2 * 2048);
    for (int i = 0; i < 4; ++i)
        song->Render(buffer);
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::XmModuleOneInput(data, size);
    return 0;
}
#endif
