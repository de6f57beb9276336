#include "sprites/picture_list.h"

#include <algorithm>
#include <cstdlib>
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
        // Our pixels are 0x00RRGGBB, which is SDL's RGB888 layout: in that
        // format a surface is only a view of the picture's own rows, so the
        // picture is held in memory once.
        auto* first = &picture_.pixels[size_t(r.y) * size_t(picture_.width) + size_t(r.x)];
        SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(first, r.w, r.h, 32, picture_.width * 4,
                                                           SDL_PIXELFORMAT_RGB888));
        if (!view) throw EListError(std::string("Picture surface cannot be made: ") + SDL_GetError());
        Surface s;
        if (pixelFormat == SDL_PIXELFORMAT_RGB888) {
            s.surface = std::move(view);
        } else {
            s.surface.reset(SDL_ConvertSurfaceFormat(view.get(), pixelFormat, 0));
            if (!s.surface)
                throw EListError(std::string("Picture surface cannot be made: ") + SDL_GetError());
        }
        // Converted surfaces with an alpha channel start out blending; our
        // pictures are opaque, so copy them straight.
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

namespace {

// The part of `to` inside `clip`, computed in 64 bits: SDL adds position and
// size in int, which wraps for a rectangle far off the surface (a sprite at a
// position a peer sent) and lands it on the surface, past its rows.
bool Overlap(const SDL_Rect& to, const SDL_Rect& clip, SDL_Rect& out) {
    const int64_t left = std::max<int64_t>(to.x, clip.x), top = std::max<int64_t>(to.y, clip.y);
    const int64_t right = std::min<int64_t>(int64_t(to.x) + to.w, int64_t(clip.x) + clip.w);
    const int64_t bottom = std::min<int64_t>(int64_t(to.y) + to.h, int64_t(clip.y) + clip.h);
    if (left >= right || top >= bottom) return false;
    out = {int(left), int(top), int(right - left), int(bottom - top)};
    return true;
}

// Nearest-neighbour scaled copy between two 32-bit surfaces of one format,
// with the colour key left out and an optional blend. SDL's own scaled blit
// clips by shrinking the source rectangle in whole pixels, which loses or
// shifts rows of a picture stretched across the surface's edge; here every
// destination pixel is mapped from the unclipped rectangle.
void ScaledCopy(SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to, bool keyed,
                uint32_t key, int alpha) {
    SDL_Rect clip;
    if (!Overlap(to, dst->clip_rect, clip) || from.w <= 0 || from.h <= 0) return;
    const uint32_t colourMask = src->format->Rmask | src->format->Gmask | src->format->Bmask;
    key &= colourMask;
    const bool lockSrc = SDL_MUSTLOCK(src), lockDst = SDL_MUSTLOCK(dst);
    if (lockSrc) SDL_LockSurface(src);
    if (lockDst) SDL_LockSurface(dst);
    thread_local std::vector<int> columns;
    columns.resize(size_t(clip.w));
    for (int i = 0; i < clip.w; ++i)
        columns[size_t(i)] = from.x + int((int64_t(clip.x) + i - to.x) * from.w / to.w);
    const uint32_t a = uint32_t(alpha), na = 255 - a;
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        const int sy = from.y + int((int64_t(y) - to.y) * from.h / to.h);
        const auto* srow =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + sy * src->pitch);
        auto* drow =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch) + clip.x;
        for (int i = 0; i < clip.w; ++i) {
            const uint32_t p = srow[columns[size_t(i)]];
            if (keyed && (p & colourMask) == key) continue;
            if (alpha >= 255) {
                drow[i] = p;
                continue;
            }
            const uint32_t d = drow[i];
            uint32_t out = d & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = p >> shift & 0xFF, dc = d >> shift & 0xFF;
                out |= ((sc * a + dc * na + 127) / 255) << shift;
            }
            drow[i] = out;
        }
    }
    if (lockDst) SDL_UnlockSurface(dst);
    if (lockSrc) SDL_UnlockSurface(src);
}

bool CanScaleDirectly(const SDL_Surface* src, const SDL_Surface* dst) {
    return src->format->format == dst->format->format && src->format->BytesPerPixel == 4 &&
           (src->format->Amask == 0 || src->format->Amask == 0xFF000000);
}

} // namespace

SDL_Surface* TPictureCollectionItem::Prepare(int pattern, SDL_Rect& source) {
    if (!initialized_ || pattern < 0 || pattern >= int(patterns_.size())) return nullptr;
    const Pattern& p = patterns_[size_t(pattern)];
    source = p.rect;
    Surface& s = surfaces_[size_t(p.surface)];
    if (s.keyed != Transparent) ApplyKey(s);
    return s.surface.get();
}

void TPictureCollectionItem::Blit(SDL_Surface* src, const SDL_Rect& wanted, SDL_Surface* dest,
                                  const SDL_Rect& to, int alpha) {
    // The scaled copy reads exactly the source rectangle it is given, so that
    // rectangle never reaches past the surface, whatever the package said.
    const SDL_Rect whole{0, 0, src->w, src->h};
    SDL_Rect source;
    if (!SDL_IntersectRect(&wanted, &whole, &source)) return;
    SDL_Rect visible;
    if (!Overlap(to, dest->clip_rect, visible)) return;
    if (alpha >= 255 && to.w == source.w && to.h == source.h) {
        // Handed to SDL already clipped, so it has nothing left to add up.
        SDL_Rect from{source.x + (visible.x - to.x), source.y + (visible.y - to.y), visible.w, visible.h};
        SDL_BlitSurface(src, &from, dest, &visible);
        return;
    }
    if (CanScaleDirectly(src, dest)) {
        uint32_t key = 0;
        const bool keyed = SDL_GetColorKey(src, &key) == 0;
        ScaledCopy(src, source, dest, to, keyed, key, alpha);
        return;
    }
    // Surfaces of different formats: SDL converts as it copies. It scales in
    // int as well, so a rectangle beyond any real stretch is not drawn.
    constexpr int kFarthest = 1 << 24;
    if (std::abs(int64_t(to.x)) > kFarthest || std::abs(int64_t(to.y)) > kFarthest || to.w > kFarthest ||
        to.h > kFarthest)
        return;
    SDL_SetSurfaceBlendMode(src, alpha < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetSurfaceAlphaMod(src, uint8_t(alpha));
    SDL_Rect from = source, at = to;
    SDL_BlitScaled(src, &from, dest, &at);
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_SetSurfaceAlphaMod(src, 255);
}

void TPictureCollectionItem::Draw(SDL_Surface* dest, int x, int y, int pattern) {
    SDL_Rect source;
    SDL_Surface* s = dest ? Prepare(pattern, source) : nullptr;
    if (!s) return;
    Blit(s, source, dest, {x, y, source.w, source.h}, 255);
}

void TPictureCollectionItem::StretchDraw(SDL_Surface* dest, const TRect& rect, int pattern) {
    DrawAlpha(dest, rect, pattern, 255);
}

void TPictureCollectionItem::DrawAlpha(SDL_Surface* dest, const TRect& rect, int pattern, int alpha) {
    const int64_t width = int64_t(rect.Right) - rect.Left, height = int64_t(rect.Bottom) - rect.Top;
    if (alpha <= 0 || width <= 0 || height <= 0) return; // nothing to see
    if (width > INT32_MAX || height > INT32_MAX) return; // no surface is that large
    SDL_Rect source;
    SDL_Surface* s = dest ? Prepare(pattern, source) : nullptr;
    if (!s) return;
    Blit(s, source, dest, {rect.Left, rect.Top, int(width), int(height)}, std::min(alpha, 255));
}

// ---------------------------------------------------------------- collection

void TPictureCollection::LoadFromFile(const std::string& path) {
    // The package is read where it lies, and the pages of each stored
    // picture are let go once it is decoded: start-up is when the game's
    // memory peaks, and the stored and decoded pictures need not all be
    // there at once.
    MappedFile file(path);
    Load(ReadPicturePackage(file.Bytes(), false), &file);
}

void TPictureCollection::LoadFromMemory(std::span<const uint8_t> package) {
    Load(ReadPicturePackage(package, false), nullptr);
}

void TPictureCollection::Load(PicturePackage pkg, MappedFile* file) {
    Clear();
    // Decoded first, so that a damaged picture leaves the list empty rather
    // than half read.
    std::vector<vv::Picture> pictures;
    pictures.reserve(pkg.items.size());
    int64_t pixelsLeft = kMaxPackagePixels;
    for (const PictureRecord& r : pkg.items) {
        pictures.push_back(DecodePictureData(r.Stored(), pixelsLeft));
        pixelsLeft -= int64_t(pictures.back().pixels.size());
        if (file && !r.stored.empty()) file->Release(r.stored.data() + r.stored.size());
    }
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
