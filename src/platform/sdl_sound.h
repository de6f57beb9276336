#pragma once
// Sound effects on SDL_mixer: each buffer holds its sound converted to the
// device's format and plays it on a free mixer channel.

#include <memory>
#include <vector>

#include "platform/mixer.h"
#include "platform/platform.h"

namespace vv {

// A volume in hundredths of a decibel (0 full, -10000 silent) as the mixer's 0..128.
int MixerVolume(int hundredthsOfDb);

class SdlSoundDevice final : public SoundDevice {
  public:
    SdlSoundDevice() : lease_(std::make_shared<MixerLease>()) {}
    bool Ok() const override { return lease_->Format().ok; }
    std::unique_ptr<SoundBuffer> CreateBuffer(std::span<const uint8_t> riffWave) override;

  private:
    std::shared_ptr<MixerLease> lease_;
};

} // namespace vv
