#pragma once
// The picture lists: entries read from a picture package, cut into patterns
// and drawn onto the back surface.

#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "sprites/name_index.h"
#include "sprites/package.h"
#include "sprites/pattern_cut.h"
#include "sprites/picture.h"
#include "sprites/rect.h"

namespace vv {

class TDXImageList;
class TPictureCollection;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class TPictureCollectionItem {
  public:
    explicit TPictureCollectionItem(TPictureCollection* collection) : collection_(collection) {}
    TPictureCollectionItem(const TPictureCollectionItem&) = delete;
    TPictureCollectionItem& operator=(const TPictureCollectionItem&) = delete;

    // Windows-1251 name; renaming moves the entry to the head of its new chain.
    const std::string& Name() const { return name_; }
    void SetName(std::string name);

    // Cutting takes these when the entry is built.
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;
    int32_t SkipWidth = 0;
    int32_t SkipHeight = 0;
    bool SystemMemory = false;
    bool Transparent = true;

    uint32_t TransparentColor() const { return transparentColor_; } // 0x00BBGGRR
    void SetTransparentColor(uint32_t bgr);

    const vv::Picture& Picture() const { return picture_; }
    // Surfaces built in the back surface's format show the picture's own
    // pixels: a new picture takes the old surfaces away first.
    void SetPicture(vv::Picture picture) {
        Finalize();
        picture_ = std::move(picture);
    }

    int Width() const { return Geometry().Width(); }
    int Height() const { return Geometry().Height(); }
    // Patterns built, or the number the entry would build before it is built.
    int PatternCount() const;
    bool Initialized() const { return initialized_; }

    // Makes the surfaces and patterns in the given SDL pixel format.
    void Build(uint32_t pixelFormat = SDL_PIXELFORMAT_RGB888);
    void Finalize();

    // Each draws nothing when the entry is not built or the pattern is out of
    // range; `Transparent` leaves out the transparent colour.
    void Draw(SDL_Surface* dest, int x, int y, int pattern);
    void StretchDraw(SDL_Surface* dest, const TRect& rect, int pattern);
    void DrawAlpha(SDL_Surface* dest, const TRect& rect, int pattern, int alpha);

    // The surface and source rectangle of a built pattern, or null.
    SDL_Surface* PatternSurface(int pattern, SDL_Rect& source) const;
    size_t SurfaceCount() const { return surfaces_.size(); }

  private:
    CutGeometry Geometry() const;
    struct Surface {
        SurfacePtr surface;
        bool keyed = false;
    };
    struct Pattern {
        int surface;
        SDL_Rect rect;
    };
    // The pattern's surface with its key brought up to date, or null.
    SDL_Surface* Prepare(int pattern, SDL_Rect& source);
    static void Blit(SDL_Surface* src, const SDL_Rect& wanted, SDL_Surface* dest, const SDL_Rect& to,
                     int alpha);
    void ApplyKey(Surface& s);

    TPictureCollection* collection_;
    std::string name_;
    uint32_t transparentColor_ = 0;
    vv::Picture picture_;
    bool initialized_ = false;
    std::vector<Surface> surfaces_;
    std::vector<Pattern> patterns_;
};

class TPictureCollection {
  public:
    explicit TPictureCollection(TDXImageList* owner = nullptr) : owner_(owner) {}

    // Reads a picture package in place of the list's entries; builds them at
    // once when the owner's display is up. A missing file fails with
    // EFileError, a damaged one with EPackageError.
    void LoadFromFile(const std::string& path);
    void LoadFromMemory(std::span<const uint8_t> package);

    // EListError("Image '%s' not found") when there is none.
    TPictureCollectionItem& Find(std::string_view name);
    TPictureCollectionItem* FindOrNull(std::string_view name);
    int Count() const { return int(items_.size()); }
    TPictureCollectionItem& operator[](int index) { return *items_.at(size_t(index)); }
    TPictureCollectionItem& Add();
    void Clear();

    // Builds every entry on the owner's display; EListError("%s cannot be
    // initialized") when there is no display to build on.
    void Initialize();
    void Finalize();
    bool Initialized() const { return initialized_; }

    // The colour table stored with the package (blue, green, red, zero).
    std::array<uint8_t, 1024> StoredColorTable{};

  private:
    friend class TPictureCollectionItem;
    void Load(PicturePackage package, MappedFile* file);
    void Renamed(TPictureCollectionItem* item, std::string_view oldName);
    int IndexOf(const TPictureCollectionItem* item) const;

    TDXImageList* owner_;
    std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
    NameChains chains_;
    bool initialized_ = false;
};

class TDXImageList {
  public:
    explicit TDXImageList(Display* display = nullptr) : DXDraw(display), Items(this) {}

    Display* DXDraw;
    TPictureCollection Items;
    std::array<uint8_t, 1024> ColorTable{}; // 256 x (blue, green, red, zero)

    // The 16 standard colours at 0-7 and 248-255, then every palette colour
    // of the entries not yet present, at the lowest free position.
    void MakeColorTable();
};

} // namespace vv
