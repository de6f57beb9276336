#include "sprites/picture_list.h"

#include <algorithm>
#include <cstring>

#include "sprites/errors.h"
#include "sprites/package.h"

namespace vv {

// ---------------------------------------------------------------- entry

CutGeometry TPictureCollectionItem::Geometry() const {
    CutGeometry g;
    g.pictureWidth = picture_.width;
    g.pictureHeight = picture_.height;
    g.PatternWidth = PatternWidth;
    g.PatternHeight = PatternHeight;
    g.SkipWidth = SkipWidth;
    g.SkipHeight = SkipHeight;
    g.SystemMemory = SystemMemory;
    return g;
}

void TPictureCollectionItem::SetName(std::string name) {
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (collection_) collection_->Renamed(this, old);
}

void TPictureCollectionItem::SetTransparentColor(uint32_t bgr) {
    transparentColor_ = bgr & 0xFFFFFF;
    for (Surface& s : surfaces_)
        ApplyKey(s);
}

int TPictureCollectionItem::PatternCount() const {
    return initialized_ ? int(patterns_.size()) : PatternCountBeforeBuild(Geometry());
}

void TPictureCollectionItem::ApplyKey(Surface& s) {
    const uint32_t px = ColorRefToPixel(transparentColor_);
    const uint32_t key = SDL_MapRGB(s.surface->format, uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px));
    SDL_SetColorKey(s.surface.get(), Transparent ? SDL_TRUE : SDL_FALSE, key);
    s.keyed = Transparent;
}

void TPictureCollectionItem::Build(uint32_t pixelFormat) {
    Finalize();
    const CutPlan plan = PlanPatterns(Geometry());
    for (const CutRect& r : plan.surfaces) {
        // Our pixels are 0x00RRGGBB, which is SDL's RGB888 layout.
        SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_RGB888));
        if (!rgb) throw EListError(std::string("Picture surface cannot be made: ") + SDL_GetError());
        for (int y = 0; y < r.h; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rgb->pixels) + size_t(y) * rgb->pitch);
            std::memcpy(row, &picture_.pixels[size_t(r.y + y) * picture_.width + r.x], size_t(r.w) * 4);
        }
        Surface s;
        if (pixelFormat == SDL_PIXELFORMAT_RGB888) {
            s.surface = std::move(rgb);
        } else {
            s.surface.reset(SDL_ConvertSurfaceFormat(rgb.get(), pixelFormat, 0));
            if (!s.surface)
                throw EListError(std::string("Picture surface cannot be made: ") + SDL_GetError());
        }
        SDL_SetSurfaceBlendMode(s.surface.get(), SDL_BLENDMODE_NONE);
        ApplyKey(s);
        surfaces_.push_back(std::move(s));
    }
    for (const CutPattern& p : plan.patterns)
        patterns_.push_back({p.surface, {p.rect.x, p.rect.y, p.rect.w, p.rect.h}});
    initialized_ = true;
}

void TPictureCollectionItem::Finalize() {
    surfaces_.clear();
    patterns_.clear();
    initialized_ = false;
}

SDL_Surface* TPictureCollectionItem::PatternSurface(int pattern, SDL_Rect& source) const {
    if (!initialized_ || pattern < 0 || pattern >= int(patterns_.size())) return nullptr;
    source = patterns_[size_t(pattern)].rect;
    return surfaces_[size_t(patterns_[size_t(pattern)].surface)].surface.get();
}

SDL_Surface* TPictureCollectionItem::Prepare(int pattern, bool blend, int alpha, SDL_Rect& source) {
    if (!initialized_ || pattern < 0 || pattern >= int(patterns_.size())) return nullptr;
    const Pattern& p = patterns_[size_t(pattern)];
    source = p.rect;
    Surface& s = surfaces_[size_t(p.surface)];
    if (s.keyed != Transparent) ApplyKey(s);
    // SDL re-plans a surface's blits whenever its blend mode changes, so the
    // mode is only touched when a draw needs another one.
    if (blend != s.blending) {
        SDL_SetSurfaceBlendMode(s.surface.get(), blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        s.blending = blend;
    }
    if (blend) SDL_SetSurfaceAlphaMod(s.surface.get(), uint8_t(alpha));
    return s.surface.get();
}

void TPictureCollectionItem::Draw(SDL_Surface* dest, int x, int y, int pattern) {
    SDL_Rect source;
    SDL_Surface* s = dest ? Prepare(pattern, false, 255, source) : nullptr;
    if (!s) return;
    SDL_Rect to{x, y, source.w, source.h};
    SDL_BlitSurface(s, &source, dest, &to);
}

void TPictureCollectionItem::StretchDraw(SDL_Surface* dest, const TRect& rect, int pattern) {
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    SDL_Rect source;
    SDL_Surface* s = dest ? Prepare(pattern, false, 255, source) : nullptr;
    if (!s) return;
    SDL_Rect to{rect.Left, rect.Top, rect.Width(), rect.Height()};
    if (to.w == source.w && to.h == source.h)
        SDL_BlitSurface(s, &source, dest, &to);
    else
        SDL_BlitScaled(s, &source, dest, &to);
}

void TPictureCollectionItem::DrawAlpha(SDL_Surface* dest, const TRect& rect, int pattern, int alpha) {
    if (alpha <= 0) return; // wholly see-through
    if (alpha >= 255) return StretchDraw(dest, rect, pattern);
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    SDL_Rect source;
    SDL_Surface* s = dest ? Prepare(pattern, true, alpha, source) : nullptr;
    if (!s) return;
    SDL_Rect to{rect.Left, rect.Top, rect.Width(), rect.Height()};
    if (to.w == source.w && to.h == source.h)
        SDL_BlitSurface(s, &source, dest, &to);
    else
        SDL_BlitScaled(s, &source, dest, &to);
}

// ---------------------------------------------------------------- collection

void TPictureCollection::LoadFromFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    LoadFromMemory(bytes);
}

void TPictureCollection::LoadFromMemory(std::span<const uint8_t> package) {
    Clear();
    PicturePackage pkg = ReadPicturePackage(package);
    std::vector<vv::Picture> pictures;
    pictures.reserve(pkg.items.size());
    for (const PictureRecord& r : pkg.items)
        pictures.push_back(DecodePictureData(r.data));
    for (size_t i = 0; i < pkg.items.size(); ++i) {
        PictureRecord& r = pkg.items[i];
        TPictureCollectionItem& item = Add();
        item.PatternWidth = r.PatternWidth;
        item.PatternHeight = r.PatternHeight;
        item.SkipWidth = r.SkipWidth;
        item.SkipHeight = r.SkipHeight;
        item.SystemMemory = r.SystemMemory;
        item.Transparent = r.Transparent;
        item.SetTransparentColor(r.TransparentColor);
        item.SetPicture(std::move(pictures[i]));
        item.SetName(std::move(r.Name));
    }
    StoredColorTable = pkg.colorTable;
    if (owner_ && owner_->DXDraw && owner_->DXDraw->CanDraw()) Initialize();
}

TPictureCollectionItem* TPictureCollection::FindOrNull(std::string_view name) {
    const int i =
        chains_.Find(name, [this](int index) -> std::string_view { return items_[size_t(index)]->Name(); });
    return i < 0 ? nullptr : items_[size_t(i)].get();
}

TPictureCollectionItem& TPictureCollection::Find(std::string_view name) {
    if (auto* item = FindOrNull(name)) return *item;
    throw EListError("Image '" + std::string(name) + "' not found");
}

TPictureCollectionItem& TPictureCollection::Add() {
    items_.push_back(std::make_unique<TPictureCollectionItem>(this));
    chains_.Insert(int(items_.size()) - 1, "");
    return *items_.back();
}

void TPictureCollection::Clear() {
    items_.clear();
    chains_.Clear();
    initialized_ = false;
}

int TPictureCollection::IndexOf(const TPictureCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return int(i);
    return -1;
}

void TPictureCollection::Renamed(TPictureCollectionItem* item, std::string_view oldName) {
    const int index = IndexOf(item);
    if (index < 0) return;
    chains_.Remove(index, oldName);
    chains_.Insert(index, item->Name());
}

void TPictureCollection::Initialize() {
    Display* display = owner_ ? owner_->DXDraw : nullptr;
    if (!display || !display->CanDraw() || !display->Back())
        throw EListError("TPictureCollection cannot be initialized");
    const uint32_t format = display->Back()->format->format;
    for (auto& item : items_)
        item->Build(format);
    initialized_ = true;
}

void TPictureCollection::Finalize() {
    for (auto& item : items_)
        item->Finalize();
    initialized_ = false;
}

// ---------------------------------------------------------------- list

void TDXImageList::MakeColorTable() {
    static const uint32_t kStandard[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, // 0-7
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF, // 248-255
    };
    std::array<uint32_t, 256> table{};
    std::array<bool, 256> used{};
    for (int i = 0; i < 8; ++i) {
        table[size_t(i)] = kStandard[i];
        table[size_t(248 + i)] = kStandard[8 + i];
        used[size_t(i)] = used[size_t(248 + i)] = true;
    }
    int usedCount = 16;
    auto present = [&](uint32_t c) {
        for (size_t i = 0; i < 256; ++i)
            if (used[i] && table[i] == c) return true;
        return false;
    };
    for (int e = 0; e < Items.Count() && usedCount < 256; ++e) {
        for (uint32_t c : Items[e].Picture().palette) {
            if (usedCount >= 256) break;
            if (present(c)) continue;
            size_t slot = 0;
            while (used[slot])
                ++slot;
            table[slot] = c;
            used[slot] = true;
            ++usedCount;
        }
    }
    for (size_t i = 0; i < 256; ++i) {
        ColorTable[i * 4] = uint8_t(table[i]);           // blue
        ColorTable[i * 4 + 1] = uint8_t(table[i] >> 8);  // green
        ColorTable[i * 4 + 2] = uint8_t(table[i] >> 16); // red
        ColorTable[i * 4 + 3] = 0;
    }
}

} // namespace vv
