/*
 * Keeps the sound list's entries, each a WAVE image with one primary device buffer plus duplicate
 * buffers that let the same sound overlap itself. The collection owns its items and a NameChains
 * index that must stay in step with their names: Add files a new item under the empty name, and
 * every SetName reports back so the entry under the old name is removed and one under the new name
 * is inserted at the same index. Loading replaces all entries, checks every image first, and
 * initialises them only when the owning list has a device. An entry must be initialised before
 * Play or Stop do anything.
 */
#include "sprites/wave_list.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "sprites/errors.h"
#include "sprites/package.h"
#include "sprites/wave_format.h"

namespace vv {

// ---------------------------------------------------------------- entry

void TWaveCollectionItem::SetName(std::string name) {
    // The old name is kept so the collection can remove the index entry filed under it before
    // filing the new one.
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (collection_) collection_->Renamed(this, old);
}

void TWaveCollectionItem::SetVolume(int32_t hundredthsOfDb) {
    // Kept within -10000..0 hundredths of a decibel, so 500 becomes 0 and -20000 becomes -10000.
    volume_ = std::clamp(hundredthsOfDb, -10000, 0);
    if (primary_) primary_->SetVolume(volume_);
    // Copies that are sounding now follow too, so a change is heard at once.
    for (auto& c : copies_)
        c->SetVolume(volume_);
}

void TWaveCollectionItem::Initialize(SoundDevice& device) {
    // Drops any earlier buffers first, so a second Initialize leaves one fresh primary and no
    // copies from the old one.
    Finalize();
    if (Wave.empty() || !device.Ok()) return;
    // Throws EPackageError on a damaged image, which leaves the entry finalised.
    const WaveInfo info = ParseWave(Wave);
    const int64_t bytesPerSecond = int64_t(info.sampleRate) * info.channels * (info.bitsPerSample / 8);
    // For 44100 Hz stereo 16-bit audio the rate is 44100*2*2 = 176400 bytes a second, so 352800
    // data bytes give 2000 ms; a zero rate or channel count gives a duration of 0.
    durationMs_ = bytesPerSecond > 0 ? int(int64_t(info.dataSize) * 1000 / bytesPerSecond) : 0;
    primary_ = device.CreateBuffer(Wave);
    // CreateBuffer may give null, in which case Initialized stays false and Play returns at once.
    if (primary_) primary_->SetVolume(volume_);
}

void TWaveCollectionItem::Finalize() {
    copies_.clear();
    primary_.reset();
}

void TWaveCollectionItem::Play(bool wait) {
    if (!primary_) return;
    // A looped sound has one voice only: restarting the primary replaces any loop already running
    // rather than layering another.
    if (Looped) {
        primary_->Stop();
        primary_->SetFrequency(Frequency);
        primary_->SetPan(Pan);
        primary_->Play(true);
        return;
    }
    SoundBuffer* chosen = nullptr;
    // Copies are searched oldest first, so the oldest idle copy is the one reused.
    for (auto& c : copies_) {
        if (!c->Playing()) {
            chosen = c.get();
            break;
        }
    }
    if (!chosen) {
        // Below the limit, or with no limit, a new duplicate goes at the back. At the limit, say 3
        // with copies [a,b,c] all busy, the rotation gives [b,c,a] and a, the oldest, is
        // restarted.
        if (MaxPlayingCount <= 0 || int64_t(copies_.size()) < MaxPlayingCount) {
            auto copy = primary_->Duplicate();
            // If the buffer cannot be duplicated, this play is dropped without error.
            if (!copy) return;
            copies_.push_back(std::move(copy));
        } else {
            std::rotate(copies_.begin(), copies_.begin() + 1, copies_.end()); // the oldest goes last
        }
        chosen = copies_.back().get();
    }
    // A copy taken from an earlier play is stopped and given this play's frequency, pan and volume
    // before starting.
    chosen->Stop();
    chosen->SetFrequency(Frequency);
    chosen->SetPan(Pan);
    chosen->SetVolume(volume_);
    chosen->Play(false);
    if (wait) {
        // Bounded by the sound's own length, so a device that never reports
        // the end cannot hang the game.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs_ + 1000);
        // Polls every 10 ms; for a 2000 ms sound the wait ends after at most about 3000 ms even if
        // the copy still reports playing.
        while (chosen->Playing() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TWaveCollectionItem::Stop() {
    if (primary_) primary_->Stop();
    for (auto& c : copies_)
        c->Stop();
}

// ---------------------------------------------------------------- collection

void TWaveCollection::LoadFromFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    LoadFromMemory(bytes);
}

void TWaveCollection::LoadFromMemory(std::span<const uint8_t> package) {
    // The list is cleared before the package is read, so a package that fails to read or check
    // leaves the list empty.
    Clear();
    SoundPackage pkg = ReadSoundPackage(package);
    for (const SoundRecord& r : pkg.items)
        if (!r.Wave.empty()) ParseWave(r.Wave); // a damaged sound fails the load, not a later play
    for (SoundRecord& r : pkg.items) {
        TWaveCollectionItem& item = Add();
        item.Looped = r.Looped;
        // A negative count from the package becomes 0, which means no limit.
        item.MaxPlayingCount = std::max(0, r.MaxPlayingCount);
        item.Wave = std::move(r.Wave);
        // Naming through SetName files the item in the name index under its package name.
        item.SetName(std::move(r.Name));
    }
    // Without a device the entries stay uninitialised until Initialize is called.
    if (owner_ && owner_->DXSound) Initialize();
}

TWaveCollectionItem* TWaveCollection::FindOrNull(std::string_view name) {
    // The chains hold indices; the callback turns an index back into its item's name for
    // comparison.
    const int i =
        chains_.Find(name, [this](int index) -> std::string_view { return items_[size_t(index)]->Name(); });
    return i < 0 ? nullptr : items_[size_t(i)].get();
}

TWaveCollectionItem& TWaveCollection::Find(std::string_view name) {
    if (auto* item = FindOrNull(name)) return *item;
    throw EListError("Wave '" + std::string(name) + "' not found");
}

TWaveCollectionItem& TWaveCollection::Add() {
    items_.push_back(std::make_unique<TWaveCollectionItem>(this));
    // Filed under the empty name, matching the new item's name, so the first SetName can remove
    // it.
    chains_.Insert(int(items_.size()) - 1, "");
    return *items_.back();
}

void TWaveCollection::Clear() {
    items_.clear();
    chains_.Clear();
}

void TWaveCollection::Renamed(TWaveCollectionItem* item, std::string_view oldName) {
    // A linear search finds the item's index, which is its key in the chains.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) {
            chains_.Remove(int(i), oldName);
            chains_.Insert(int(i), item->Name());
            return;
        }
    }
}

void TWaveCollection::Initialize() {
    SoundDevice* device = owner_ ? owner_->DXSound : nullptr;
    // Throws rather than leaving the entries silently uninitialised.
    if (!device) throw EListError("TWaveCollection cannot be initialized");
    for (auto& item : items_)
        item->Initialize(*device);
}

void TWaveCollection::Finalize() {
    for (auto& item : items_)
        item->Finalize();
}

} // namespace vv
