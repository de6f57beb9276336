#pragma once
// The one sound device of the process, shared by every game instance in it:
// opened with the first lease and closed with the last. Music players hook
// in as sources that the device pulls samples from on its own thread.

#include <cstdint>
#include <memory>
#include <mutex>

namespace vv {

// Something that adds 16-bit samples to the device's output. Called on the
// device's thread with MusicLock() held.
class MusicSource {
  public:
    virtual ~MusicSource() = default;
    virtual void MixInto(int16_t* out, int frames, int channels) = 0;
};

struct MixerFormat {
    bool ok = false;
    int rate = 0;
    int channels = 0;
};

class MixerLease {
  public:
    MixerLease();
    ~MixerLease();
    MixerLease(const MixerLease&) = delete;
    MixerLease& operator=(const MixerLease&) = delete;

    // What the device runs at; `ok` false when it could not start.
    const MixerFormat& Format() const { return format_; }

    // Sources are mixed while registered. Do not call mixer functions while
    // holding MusicLock(): the device thread takes it inside its own lock.
    void AddSource(MusicSource* source);
    void RemoveSource(MusicSource* source);
    static std::mutex& MusicLock();

  private:
    MixerFormat format_;
};

} // namespace vv
