#include "platform/xm_song.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace vv {
namespace {

constexpr char kXmMagic[] = "Extended Module: ";
constexpr std::size_t kLargestModule = 64u << 20;

} // namespace

std::unique_ptr<XmSong> XmSong::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || std::size_t(size) > kLargestModule) return nullptr;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    return FromBytes(bytes);
}

std::unique_ptr<XmSong> XmSong::FromBytes(std::span<const uint8_t> bytes) {
    // The player reads many formats; the game's music is XM and nothing else.
    const std::size_t magic = sizeof kXmMagic - 1;
    if (bytes.size() < 60 || std::memcmp(bytes.data(), kXmMagic, magic) != 0) return nullptr;
    xmp_context ctx = xmp_create_context();
    if (!ctx) return nullptr;
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    if (xmp_load_module_from_memory(ctx, copy.data(), long(copy.size())) != 0) {
        xmp_free_context(ctx);
        return nullptr;
    }
    std::unique_ptr<XmSong> song(new XmSong());
    song->context_ = ctx;
    return song;
}

XmSong::~XmSong() {
    if (!context_) return;
    auto ctx = static_cast<xmp_context>(context_);
    End();
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

bool XmSong::Start(int rate) {
    auto ctx = static_cast<xmp_context>(context_);
    End();
    if (xmp_start_player(ctx, std::clamp(rate, 8000, 48000), 0) != 0) return false;
    started_ = true;
    return true;
}

void XmSong::End() {
    if (!started_) return;
    xmp_end_player(static_cast<xmp_context>(context_));
    started_ = false;
}

void XmSong::Render(std::span<int16_t> stereo) {
    if (stereo.empty()) return;
    if (!started_ ||
        xmp_play_buffer(static_cast<xmp_context>(context_), stereo.data(), int(stereo.size_bytes()), 0) != 0)
        std::fill(stereo.begin(), stereo.end(), int16_t(0));
}

} // namespace vv
