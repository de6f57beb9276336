#include "platform/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/wave.h"

namespace vv {
namespace {

class MixerBuffer final : public SoundBuffer {
  public:
    MixerBuffer(std::shared_ptr<MixerLease> lease, std::shared_ptr<const std::vector<uint8_t>> audio,
                int volume)
        : lease_(std::move(lease)), audio_(std::move(audio)) {
        // The chunk only points at the shared samples; each buffer has its own
        // so that copies play side by side and are told apart on the channels.
        std::memset(&chunk_, 0, sizeof chunk_);
        chunk_.allocated = 0;
        chunk_.abuf = const_cast<Uint8*>(audio_->data());
        chunk_.alen = Uint32(audio_->size());
        chunk_.volume = Uint8(volume);
    }
    ~MixerBuffer() override { Stop(); }

    void Play(bool looped) override {
        Stop();
        if (chunk_.alen == 0) return;
        channel_ = Mix_PlayChannel(-1, &chunk_, looped ? -1 : 0);
    }
    void Stop() override {
        if (Playing()) Mix_HaltChannel(channel_);
        channel_ = -1;
    }
    bool Playing() const override {
        return channel_ >= 0 && Mix_Playing(channel_) && Mix_GetChunk(channel_) == &chunk_;
    }
    void SetVolume(int hundredthsOfDb) override { Mix_VolumeChunk(&chunk_, MixerVolume(hundredthsOfDb)); }
    std::unique_ptr<SoundBuffer> Duplicate() override {
        return std::make_unique<MixerBuffer>(lease_, audio_, chunk_.volume);
    }

  private:
    std::shared_ptr<MixerLease> lease_; // keeps the device open while the sound exists
    std::shared_ptr<const std::vector<uint8_t>> audio_;
    Mix_Chunk chunk_;
    int channel_ = -1;
};

} // namespace

int MixerVolume(int hundredthsOfDb) {
    if (hundredthsOfDb >= 0) return MIX_MAX_VOLUME;
    if (hundredthsOfDb <= -10000) return 0;
    const double gain = std::pow(10.0, hundredthsOfDb / 2000.0);
    return int(std::lround(gain * MIX_MAX_VOLUME));
}

std::unique_ptr<SoundBuffer> SdlSoundDevice::CreateBuffer(std::span<const uint8_t> riffWave) {
    const WaveSound wave = ReadWaveImage(riffWave);
    const MixerFormat& device = lease_->Format();
    if (!device.ok) return nullptr;

    SDL_AudioCVT cvt;
    const SDL_AudioFormat from = wave.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, from, Uint8(wave.channels), wave.rate, AUDIO_S16SYS, Uint8(device.channels),
                          device.rate) < 0)
        throw std::runtime_error(std::string("Invalid wave file: ") + SDL_GetError());
    std::vector<uint8_t> work(wave.samples.size() * std::size_t(std::max(cvt.len_mult, 1)) + 16);
    std::memcpy(work.data(), wave.samples.data(), wave.samples.size());
    cvt.buf = work.data();
    cvt.len = int(wave.samples.size());
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
        throw std::runtime_error(std::string("Invalid wave file: ") + SDL_GetError());
    work.resize(cvt.needed ? std::size_t(cvt.len_cvt) : wave.samples.size());
    auto audio = std::make_shared<const std::vector<uint8_t>>(std::move(work));
    return std::make_unique<MixerBuffer>(lease_, std::move(audio), MIX_MAX_VOLUME);
}

} // namespace vv
