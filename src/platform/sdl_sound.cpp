/*
 * Turns RIFF wave images into mixer sounds. CreateBuffer converts the samples once to the device's
 * rate, channel count and signed 16-bit format, and holds them in a shared, read-only vector. Each
 * MixerBuffer, duplicates included, points its own Mix_Chunk at those samples, and switches to a
 * private resampled copy when a playback frequency is set. MixerVolume and MixerPan turn the
 * hundredths-of-a-decibel scales into SDL_mixer levels. Every buffer holds the mixer lease, so the
 * device stays open while any sound exists.
 */
#include "platform/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/wave.h"

namespace vv {
namespace {

class MixerBuffer final : public SoundBuffer {
  public:
    MixerBuffer(std::shared_ptr<MixerLease> lease, std::shared_ptr<const std::vector<uint8_t>> audio,
                int recordedRate, int volume)
        : lease_(std::move(lease)), audio_(std::move(audio)), recordedRate_(recordedRate) {
        // The chunk only points at the shared samples; each buffer has its own
        // so that copies play side by side and are told apart on the channels.
        std::memset(&chunk_, 0, sizeof chunk_);
        // With allocated at 0, the mixer does not treat abuf as memory of its own to free, whether
        // it points at the shared or the resampled samples.
        chunk_.allocated = 0;
        chunk_.volume = Uint8(volume);
        PointAt(*audio_);
    }
    ~MixerBuffer() override { Stop(); }

    void Play(bool looped) override {
        // Stopping first keeps a buffer on at most one channel, and lets PrepareRate swap the
        // samples while nothing reads them.
        Stop();
        PrepareRate();
        if (chunk_.alen == 0) return;
        // The position is set before the sound starts, and on every play:
        // the mixer keeps a channel's panning for whatever plays on it next.
        const int channel = Mix_GroupAvailable(-1);
        if (channel < 0) return;
        const PanLevels levels = MixerPan(pan_);
        Mix_SetPanning(channel, Uint8(levels.left), Uint8(levels.right));
        // A loop count of -1 repeats until halted; the channel returned, or -1 on failure, is what
        // Playing and Stop check.
        channel_ = Mix_PlayChannel(channel, &chunk_, looped ? -1 : 0);
    }
    void Stop() override {
        if (Playing()) Mix_HaltChannel(channel_);
        channel_ = -1;
    }
    bool Playing() const override {
        // The chunk check matters because a finished channel may since have been taken by another
        // buffer; without it, this buffer would report that sound as its own, and Stop would halt
        // it.
        return channel_ >= 0 && Mix_Playing(channel_) && Mix_GetChunk(channel_) == &chunk_;
    }
    void SetVolume(int hundredthsOfDb) override { Mix_VolumeChunk(&chunk_, MixerVolume(hundredthsOfDb)); }
    void SetFrequency(int hz) override {
        // Zero or less means the recorded rate; other values are held to the hardware range, so 50
        // becomes 100.
        frequency_ = hz <= 0 ? 0 : std::clamp(hz, kLowestFrequency, kHighestFrequency);
    }
    void SetPan(int pan) override { pan_ = std::clamp(pan, -10000, 10000); }
    std::unique_ptr<SoundBuffer> Duplicate() override {
        return std::make_unique<MixerBuffer>(lease_, audio_, recordedRate_, chunk_.volume);
    }

  private:
    void PointAt(const std::vector<uint8_t>& samples) {
        chunk_.abuf = const_cast<Uint8*>(samples.data());
        chunk_.alen = Uint32(samples.size());
    }
    // The samples at the asked rate, made once per rate change; only ever
    // called with the buffer stopped, so the mixer is not reading them.
    void PrepareRate() {
        if (frequency_ == preparedFrequency_) return;
        preparedFrequency_ = frequency_;
        if (frequency_ == 0 || frequency_ == recordedRate_ || recordedRate_ <= 0) {
            resampled_.clear();
            PointAt(*audio_);
            return;
        }
        // Speed is the frequency over the recorded rate: 22050 Hz for an 11025 Hz recording gives
        // 2.0, and half as many frames.
        resampled_ = ResampleS16(*audio_, std::max(lease_->Format().channels, 1),
                                 double(frequency_) / double(recordedRate_));
        PointAt(resampled_);
    }

    std::shared_ptr<MixerLease> lease_; // keeps the device open while the sound exists
    std::shared_ptr<const std::vector<uint8_t>> audio_;
    int recordedRate_;
    int frequency_ = 0, preparedFrequency_ = 0;
    int pan_ = 0;
    std::vector<uint8_t> resampled_;
    Mix_Chunk chunk_;
    int channel_ = -1;
};

} // namespace

// Only the far side is lowered. Pan 2000 gives the left 255 * 10^-1 = 25.5, rounded to 26, with
// the right kept at 255; pan 0 leaves both at 255.
PanLevels MixerPan(int pan) {
    pan = std::clamp(pan, -10000, 10000);
    PanLevels levels;
    const int farSide = int(std::lround(255.0 * std::pow(10.0, -std::abs(pan) / 2000.0)));
    if (pan < 0) levels.right = farSide;
    if (pan > 0) levels.left = farSide;
    return levels;
}

// Each output frame f reads input position f * speed and blends the two nearest frames, repeating
// the last frame at the end. Speed 0.5 on the frames 0 and 100 gives 4 frames: 0, 50, 100, 100.
std::vector<uint8_t> ResampleS16(std::span<const uint8_t> audio, int channels, double speed) {
    // A zero, negative or NaN speed returns nothing, and so does input shorter than one frame.
    if (channels <= 0 || !(speed > 0)) return {};
    const std::size_t frameBytes = std::size_t(channels) * 2;
    const std::size_t inFrames = audio.size() / frameBytes;
    if (inFrames == 0) return {};
    // The count is truncated, so a trailing part of a frame is dropped.
    const auto outFrames = std::size_t(double(inFrames) / speed);
    std::vector<uint8_t> out(outFrames * frameBytes);
    auto sample = [&](std::size_t frame, int channel) {
        const uint8_t* p = &audio[frame * frameBytes + std::size_t(channel) * 2];
        int16_t v;
        std::memcpy(&v, p, 2);
        return double(v);
    };
    for (std::size_t f = 0; f < outFrames; ++f) {
        const double at = double(f) * speed;
        const auto i = std::min(std::size_t(at), inFrames - 1);
        const std::size_t next = std::min(i + 1, inFrames - 1);
        const double t = at - double(i);
        for (int c = 0; c < channels; ++c) {
            const auto v = int16_t(std::lround(sample(i, c) * (1 - t) + sample(next, c) * t));
            std::memcpy(&out[f * frameBytes + std::size_t(c) * 2], &v, 2);
        }
    }
    return out;
}

// Decibels become a linear gain: -2000 (-20 dB) gives 0.1, and 128 * 0.1 = 12.8 rounds to 13.
int MixerVolume(int hundredthsOfDb) {
    if (hundredthsOfDb >= 0) return MIX_MAX_VOLUME;
    if (hundredthsOfDb <= -10000) return 0;
    const double gain = std::pow(10.0, hundredthsOfDb / 2000.0);
    return int(std::lround(gain * MIX_MAX_VOLUME));
}

std::unique_ptr<SoundBuffer> SdlSoundDevice::CreateBuffer(std::span<const uint8_t> riffWave) {
    const WaveSound wave = ReadWaveImage(riffWave);
    const MixerFormat& device = lease_->Format();
    // Without an open device, no buffer is made and the caller gets null.
    if (!device.ok) return nullptr;

    SDL_AudioCVT cvt;
    // Wave data is taken as either 8-bit unsigned or 16-bit signed little-endian; any bit depth
    // other than 8 is read as 16-bit.
    const SDL_AudioFormat from = wave.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, from, Uint8(wave.channels), wave.rate, AUDIO_S16SYS, Uint8(device.channels),
                          device.rate) < 0)
        throw std::runtime_error(std::string("Invalid wave file: ") + SDL_GetError());
    // SDL converts in place and may need len_mult times the input bytes, so the work buffer is
    // sized for that before the copy.
    std::vector<uint8_t> work(wave.samples.size() * std::size_t(std::max(cvt.len_mult, 1)) + 16);
    std::memcpy(work.data(), wave.samples.data(), wave.samples.size());
    cvt.buf = work.data();
    cvt.len = int(wave.samples.size());
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
        throw std::runtime_error(std::string("Invalid wave file: ") + SDL_GetError());
    // The result keeps only the converted length, or the original samples when no conversion was
    // needed.
    work.resize(cvt.needed ? std::size_t(cvt.len_cvt) : wave.samples.size());
    auto audio = std::make_shared<const std::vector<uint8_t>>(std::move(work));
    // The buffer starts at full volume, and records wave.rate, the rate before conversion, as its
    // recorded rate.
    return std::make_unique<MixerBuffer>(lease_, std::move(audio), wave.rate, MIX_MAX_VOLUME);
}

} // namespace vv
