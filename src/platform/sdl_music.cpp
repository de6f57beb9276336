#include "platform/sdl_music.h"

#include <algorithm>

namespace vv {

SdlMusic::SdlMusic() {
    lease_.AddSource(this);
}

SdlMusic::~SdlMusic() {
    lease_.RemoveSource(this);
    std::lock_guard lock(MixerLease::MusicLock());
    songs_.clear();
}

uint32_t SdlMusic::SongLoadFromFile(const std::string& path) {
    auto song = XmSong::Load(path);
    if (!song) return 0;
    std::lock_guard lock(MixerLease::MusicLock());
    songs_.push_back(std::move(song));
    return uint32_t(songs_.size());
}

void SdlMusic::SongPlay(uint32_t handle) {
    std::lock_guard lock(MixerLease::MusicLock());
    if (handle == 0 || handle > songs_.size()) return;
    if (playing_ != 0) songs_[playing_ - 1]->End();
    playing_ = handle;
    // Without a sound device the song counts as playing but is not rendered.
    if (lease_.Format().ok) songs_[handle - 1]->Start(lease_.Format().rate);
}

void SdlMusic::SongStop(uint32_t handle) {
    std::lock_guard lock(MixerLease::MusicLock());
    if (handle == 0 || handle != playing_) return;
    songs_[handle - 1]->End();
    playing_ = 0;
}

uint32_t SdlMusic::Playing() const {
    std::lock_guard lock(MixerLease::MusicLock());
    return playing_;
}

void SdlMusic::MixInto(int16_t* out, int frames, int channels) {
    if (playing_ == 0 || frames <= 0) return;
    XmSong& song = *songs_[playing_ - 1];
    if (!song.Started()) return;
    scratch_.resize(std::size_t(frames) * 2);
    song.Render(scratch_);
    for (int f = 0; f < frames; ++f) {
        const int left = scratch_[2 * f], right = scratch_[2 * f + 1];
        int16_t* frame = out + std::size_t(f) * channels;
        auto add = [](int16_t& into, int value) { into = int16_t(std::clamp(into + value, -32768, 32767)); };
        if (channels == 1) {
            add(frame[0], (left + right) / 2);
        } else {
            add(frame[0], left);
            add(frame[1], right);
        }
    }
}

} // namespace vv
