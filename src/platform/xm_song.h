#pragma once
// One XM tracker module, rendered to 16-bit samples by libxmp.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vv {

class XmSong {
  public:
    // Null when the file is missing or unreadable, or is not an XM module the
    // player can render (no channels, no orders).
    static std::unique_ptr<XmSong> Load(const std::string& path);
    static std::unique_ptr<XmSong> FromBytes(std::span<const uint8_t> bytes);
    ~XmSong();
    XmSong(const XmSong&) = delete;
    XmSong& operator=(const XmSong&) = delete;

    // Starts (or restarts) from the beginning; false when the player cannot run at `rate`.
    bool Start(int rate);
    void End();
    bool Started() const { return started_; }
    // True once the song stopped yielding sound within its work budget; it is
    // silent from then on, until the next Start.
    bool Stalled() const { return stalled_; }
    // Fills `stereo` with interleaved left/right samples, looping the song;
    // silence when not started or stalled. The work of one call is bounded
    // whatever the module holds.
    void Render(std::span<int16_t> stereo);

  private:
    XmSong() = default;
    void* context_ = nullptr; // libxmp's player context
    bool started_ = false;
    bool stalled_ = false;
    std::vector<int16_t> frame_; // the player's last tick, not yet handed out
    std::size_t frameAt_ = 0;
};

} // namespace vv
