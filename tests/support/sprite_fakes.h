#pragma once
// Stand-ins for the display and the sound device, for tests of the picture
// and sound lists and the sprite engine.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vv::fakes {

// An 800 x 600 32-bit back surface, like the real display's.
class FakeDisplay final : public Display {
  public:
    explicit FakeDisplay(uint32_t format = SDL_PIXELFORMAT_RGB888)
        : back_(SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, format)) {}
    ~FakeDisplay() override { SDL_FreeSurface(back_); }

    bool ready = true;
    bool CanDraw() const override { return ready; }
    SDL_Surface* Back() override { return back_; }
    Canvas& BackCanvas() override { std::abort(); }
    void Flip() override {}
    void SetFullScreen(bool) override {}
    bool IsFullScreen() const override { return false; }
    bool IsForeground() const override { return true; }
    void SetIcon(SDL_Surface*) override {}
    bool PollEvent(WindowEvent&) override { return false; }
    void WaitEvent(int) override {}

    void Clear(uint32_t rgb = 0) {
        SDL_FillRect(back_, nullptr,
                     SDL_MapRGB(back_->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
    }
    // 0x00RRGGBB whatever the surface's layout.
    uint32_t Pixel(int x, int y) const {
        const uint32_t raw =
            static_cast<const uint32_t*>(back_->pixels)[size_t(y) * (back_->pitch / 4) + size_t(x)];
        uint8_t r, g, b;
        SDL_GetRGB(raw, back_->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }

  private:
    SDL_Surface* back_;
};

// What a fake sound buffer was asked to do, in order.
struct SoundLog {
    std::vector<std::string> events; // "play#N looped", "play#N", "stop#N", "volume#N -800"
    int buffers = 0;
    struct Played {
        int id, frequency, pan;
    };
    std::vector<Played> played; // every play with the rate and position it was given
};

class FakeSoundBuffer final : public SoundBuffer {
  public:
    FakeSoundBuffer(std::shared_ptr<SoundLog> log) : log_(std::move(log)), id_(log_->buffers++) {}
    void Play(bool looped) override {
        playing = true;
        log_->events.push_back("play#" + std::to_string(id_) + (looped ? " looped" : ""));
        log_->played.push_back({id_, frequency, pan});
    }
    void Stop() override {
        playing = false;
        log_->events.push_back("stop#" + std::to_string(id_));
    }
    bool Playing() const override { return playing; }
    void SetVolume(int v) override {
        volume = v;
        log_->events.push_back("volume#" + std::to_string(id_) + " " + std::to_string(v));
    }
    void SetFrequency(int hz) override { frequency = hz; }
    void SetPan(int p) override { pan = p; }
    std::unique_ptr<SoundBuffer> Duplicate() override {
        auto copy = std::make_unique<FakeSoundBuffer>(log_);
        log_->events.push_back("dup#" + std::to_string(id_) + "->" + std::to_string(copy->id_));
        return copy;
    }
    int Id() const { return id_; }

    bool playing = false;
    int volume = 0;
    int frequency = 0, pan = 0;

  private:
    std::shared_ptr<SoundLog> log_;
    int id_;
};

class FakeSoundDevice final : public SoundDevice {
  public:
    bool ok = true;
    std::shared_ptr<SoundLog> log = std::make_shared<SoundLog>();
    std::vector<FakeSoundBuffer*> made; // primaries, in creation order
    bool Ok() const override { return ok; }
    std::unique_ptr<SoundBuffer> CreateBuffer(std::span<const uint8_t> riff) override {
        if (!ok) return nullptr;
        auto b = std::make_unique<FakeSoundBuffer>(log);
        made.push_back(b.get());
        return b;
    }
};

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vvtest-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The real ImageMagick converter (a stand-in may shadow it on PATH).
inline std::string ImageMagick() {
    for (const char* p : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
        if (std::filesystem::exists(p)) return p;
    return "convert";
}

inline int RunQuiet(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

} // namespace vv::fakes
