#pragma once
// The tracker-music player: songs loaded from XM files, one of them playing
// at a time, mixed into the shared sound device.

#include <memory>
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

    MixerLease lease_;
    std::vector<std::unique_ptr<XmSong>> songs_; // handle = index + 1; handles are never released
    uint32_t playing_ = 0;
    std::vector<int16_t> scratch_;
};

} // namespace vv
