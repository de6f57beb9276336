#pragma once
// The sound list: entries read from a sound package, played through the
// platform's sound device with extra copies for overlapping plays.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "sprites/name_index.h"

namespace vv {

class TDXWaveList;
class TWaveCollection;

class TWaveCollectionItem {
  public:
    explicit TWaveCollectionItem(TWaveCollection* collection) : collection_(collection) {}
    TWaveCollectionItem(const TWaveCollectionItem&) = delete;
    TWaveCollectionItem& operator=(const TWaveCollectionItem&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name);

    bool Looped = false;
    int32_t MaxPlayingCount = 0; // copies that may sound at once; 0 = no limit
    // Given to the buffer at every play: the rate in Hz (0 = the recorded
    // rate) and the stereo position (-10000 left .. 10000 right).
    int32_t Frequency = 0;
    int32_t Pan = 0;

    // Hundredths of a decibel below full; applied at once.
    int32_t Volume() const { return volume_; }
    void SetVolume(int32_t hundredthsOfDb);

    std::vector<uint8_t> Wave; // the RIFF WAVE image

    bool Initialized() const { return primary_ != nullptr; }
    // Makes the primary buffer; stays uninitialised on a device that is not ok.
    void Initialize(SoundDevice& device);
    void Finalize();

    // Looped sounds restart the primary buffer; others play on an idle copy,
    // a new copy while under MaxPlayingCount, or else the oldest copy again.
    void Play(bool wait = false);
    void Stop();

    int CopyCount() const { return int(copies_.size()); }

  private:
    TWaveCollection* collection_;
    std::string name_;
    int32_t volume_ = 0;
    int durationMs_ = 0;
    std::unique_ptr<SoundBuffer> primary_;
    std::vector<std::unique_ptr<SoundBuffer>> copies_; // oldest first
};

class TWaveCollection {
  public:
    explicit TWaveCollection(TDXWaveList* owner = nullptr) : owner_(owner) {}

    // Reads a sound package in place of the list's entries; initialises them
    // at once when the owner's device is ready.
    void LoadFromFile(const std::string& path);
    void LoadFromMemory(std::span<const uint8_t> package);

    // EListError("Wave '%s' not found") when there is none.
    TWaveCollectionItem& Find(std::string_view name);
    TWaveCollectionItem* FindOrNull(std::string_view name);
    int Count() const { return int(items_.size()); }
    TWaveCollectionItem& operator[](int index) { return *items_.at(size_t(index)); }
    TWaveCollectionItem& Add();
    void Clear();

    // EListError("TWaveCollection cannot be initialized") without a device.
    void Initialize();
    void Finalize();

  private:
    friend class TWaveCollectionItem;
    void Renamed(TWaveCollectionItem* item, std::string_view oldName);

    TDXWaveList* owner_;
    std::vector<std::unique_ptr<TWaveCollectionItem>> items_;
    NameChains chains_;
};

class TDXWaveList {
  public:
    explicit TDXWaveList(SoundDevice* device = nullptr) : DXSound(device), Items(this) {}

    SoundDevice* DXSound;
    TWaveCollection Items;
};

} // namespace vv
