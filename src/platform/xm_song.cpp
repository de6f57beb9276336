#include "platform/xm_song.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vv {
namespace {

constexpr char kXmMagic[] = "Extended Module: ";
constexpr std::size_t kLargestModule = 64u << 20;
// A tick of an XM song lasts 2.5 / tempo seconds with a tempo of at most 255,
// so it yields at least ~80 stereo frames even at 8 kHz. A module whose ticks
// yield less (a damaged one can yield nothing at all, forever) is cut off
// instead of being asked again and again on the sound device's thread.
constexpr std::size_t kFewestFramesPerTick = 16;
constexpr int kSpareTicks = 64;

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
    // A module without channels or orders loads, but its player produces no
    // sound however long it is asked.
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    if (!info.mod || info.mod->chn < 1 || info.mod->len < 1) {
        xmp_release_module(ctx);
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
    stalled_ = false;
    frame_.clear();
    frameAt_ = 0;
    return true;
}

void XmSong::End() {
    if (!started_) return;
    xmp_end_player(static_cast<xmp_context>(context_));
    started_ = false;
}

void XmSong::Render(std::span<int16_t> stereo) {
    std::size_t filled = 0;
    if (started_ && !stalled_) {
        auto ctx = static_cast<xmp_context>(context_);
        // One tick at a time rather than xmp_play_buffer, which keeps asking
        // for ticks until the buffer is full and so never returns on a module
        // whose ticks are empty.
        int ticksLeft = int(stereo.size() / 2 / kFewestFramesPerTick) + kSpareTicks;
        while (filled < stereo.size()) {
            if (frameAt_ < frame_.size()) {
                const std::size_t n = std::min(frame_.size() - frameAt_, stereo.size() - filled);
                std::copy_n(frame_.begin() + std::ptrdiff_t(frameAt_), n,
                            stereo.begin() + std::ptrdiff_t(filled));
                frameAt_ += n;
                filled += n;
                continue;
            }
            if (ticksLeft-- <= 0 || xmp_play_frame(ctx) != 0) {
                stalled_ = true;
                break;
            }
            xmp_frame_info tick;
            xmp_get_frame_info(ctx, &tick);
            const auto* samples = static_cast<const int16_t*>(tick.buffer);
            const std::size_t count = tick.buffer_size > 0 && samples ? std::size_t(tick.buffer_size) / 2 : 0;
            frame_.assign(samples, samples + count);
            frameAt_ = 0;
        }
    }
    std::fill(stereo.begin() + std::ptrdiff_t(filled), stereo.end(), int16_t(0));
}

} // namespace vv
