/*
 * Plays one song at a time through an audio lease. The game thread loads songs into handles and
 * posts play or stop requests under mailLock_; the device thread calls MixInto, which takes up the
 * latest request, renders the current song in stereo and adds it, clamped, into the output.
 */
#include "platform/sdl_music.h"

#include <algorithm>

namespace vv {

SdlMusic::SdlMusic() {
    lease_.AddSource(this);
}

SdlMusic::~SdlMusic() {
    // After this the device thread no longer calls us; the songs go with us.
    lease_.RemoveSource(this);
}

uint32_t SdlMusic::SongLoadFromFile(const std::string& path) {
    std::shared_ptr<XmSong> song = XmSong::Load(path);
    if (!song) return 0;
    songs_.push_back(std::move(song));
    // Handles are positions plus one, so 0 means failure; the same file loaded twice gets two
    // handles.
    return uint32_t(songs_.size());
}

void SdlMusic::Post(std::shared_ptr<XmSong> song) {
    std::lock_guard lock(mailLock_);
    wanted_ = std::move(song);
    // A counter rather than a pointer compare, so playing the same song again restarts it.
    ++requests_;
}

void SdlMusic::SongPlay(uint32_t handle) {
    if (handle == 0 || handle > songs_.size()) return;
    playing_ = handle;
    Post(songs_[handle - 1]);
}

void SdlMusic::SongStop(uint32_t handle) {
    // Only the handle now playing can stop; a stale one is ignored.
    if (handle == 0 || handle != playing_) return;
    playing_ = 0;
    Post(nullptr);
}

uint32_t SdlMusic::Playing() const {
    return playing_;
}

void SdlMusic::MixInto(int16_t* out, int frames, int channels) {
    {
        // try_lock keeps the device thread from ever blocking on the game.
        std::unique_lock lock(mailLock_, std::try_to_lock);
        // Busy only for the moment the game swaps the pointer: take the news next time.
        if (lock.owns_lock() && served_ != requests_) {
            served_ = requests_;
            if (current_) current_->End();
            current_ = wanted_;
            if (current_) current_->Start(lease_.Format().rate);
        }
    }
    if (!current_ || !current_->Started() || frames <= 0) return;
    // Two samples per frame, left then right, as read below.
    scratch_.resize(std::size_t(frames) * 2);
    current_->Render(scratch_);
    for (int f = 0; f < frames; ++f) {
        const int left = scratch_[2 * f], right = scratch_[2 * f + 1];
        int16_t* frame = out + std::size_t(f) * channels;
        // Sums are clamped: 30000 plus 5000 gives 32767.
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
