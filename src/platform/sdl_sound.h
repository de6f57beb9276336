#pragma once
// Sound effects on SDL_mixer: each buffer holds its sound converted to the
// device's format and plays it on a free mixer channel.

#include <memory>
#include <span>
#include <vector>

#include "platform/mixer.h"
#include "platform/platform.h"

namespace vv {

// A volume in hundredths of a decibel (0 full, -10000 silent) as the mixer's 0..128.
int MixerVolume(int hundredthsOfDb);

// A stereo position (-10000 .. 10000, hundredths of a decibel off the far
// side) as the mixer's left and right levels, 0..255.
struct PanLevels {
    int left = 255, right = 255;
    friend bool operator==(const PanLevels&, const PanLevels&) = default;
};
PanLevels MixerPan(int pan);

// 16-bit samples of `channels` interleaved channels played `speed` times as
// fast: a higher frequency is a shorter, higher sound. Linear interpolation.
std::vector<uint8_t> ResampleS16(std::span<const uint8_t> audio, int channels, double speed);

// The playback rates a buffer accepts, as the sound hardware's.
inline constexpr int kLowestFrequency = 100;
inline constexpr int kHighestFrequency = 200000;

class SdlSoundDevice final : public SoundDevice {
  public:
    SdlSoundDevice() : lease_(std::make_shared<MixerLease>()) {}
    bool Ok() const override { return lease_->Format().ok; }
    std::unique_ptr<SoundBuffer> CreateBuffer(std::span<const uint8_t> riffWave) override;

  private:
    std::shared_ptr<MixerLease> lease_;
};

} // namespace vv
