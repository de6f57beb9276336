// Internet shortcut files lying beside the game: whatever they hold, only a
// web address made of visible characters may come out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/link_file.h"

#ifndef VV_FUZZ_ENTRY
#define VV_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

extern "C" int VV_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    const auto url = vv::ShortcutUrl(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!url) return 0;
    const std::string_view u = *url;
    if (u.size() < 8 || u.size() > size) __builtin_trap();
    for (char c : u)
        if (static_cast<unsigned char>(c) <= 32 || c == 127) __builtin_trap();
    return 0;
}
