#pragma once
// The tracker-music player: songs loaded from XM files, one of them playing
// at a time, mixed into the shared sound device.
//
// The game thread never waits for the sound device's thread: it posts what
// should play into a mailbox that both sides hold only to swap a pointer, and
// the device thread starts, renders and ends songs on its own side.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/mixer.h"
#include "platform/platform.h"
#include "platform/xm_song.h"

namespace vv {

class SdlMusic final : public Music, private MusicSource {
  public:
    SdlMusic();
    ~SdlMusic() override;
    SdlMusic(const SdlMusic&) = delete;
    SdlMusic& operator=(const SdlMusic&) = delete;

    uint32_t SongLoadFromFile(const std::string& path) override;
    void SongPlay(uint32_t handle) override;
    void SongStop(uint32_t handle) override;
    uint32_t Playing() const override;

  private:
    void MixInto(int16_t* out, int frames, int channels) override;
    void Post(std::shared_ptr<XmSong> song);

    MixerLease lease_;
    // Game thread only.
    std::vector<std::shared_ptr<XmSong>> songs_; // handle = index + 1; handles are never released
    uint32_t playing_ = 0;

    // The mailbox: what the game asked for last, and a count of requests so
    // that playing the same song again restarts it.
    std::mutex mailLock_;
    std::shared_ptr<XmSong> wanted_;
    uint64_t requests_ = 0;

    // Device thread only.
    std::shared_ptr<XmSong> current_;
    uint64_t served_ = 0;
    std::vector<int16_t> scratch_;
};

} // namespace vv
