#pragma once
// One XM tracker module, rendered to 16-bit samples by libxmp.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vv {

class XmSong {
  public:
    // Null when the file is missing or unreadable, or is not an XM module.
    static std::unique_ptr<XmSong> Load(const std::string& path);
    static std::unique_ptr<XmSong> FromBytes(std::span<const uint8_t> bytes);
    ~XmSong();
    XmSong(const XmSong&) = delete;
    XmSong& operator=(const XmSong&) = delete;

    // Starts (or restarts) from the beginning; false when the player cannot run at `rate`.
    bool Start(int rate);
    void End();
    bool Started() const { return started_; }
    // Fills `stereo` with interleaved left/right samples, looping the song;
    // silence when not started.
    void Render(std::span<int16_t> stereo);

  private:
    XmSong() = default;
    void* context_ = nullptr; // libxmp's player context
    bool started_ = false;
};

} // namespace vv
