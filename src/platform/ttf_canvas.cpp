/*
 * Draws text, rectangles and pictures onto one SDL surface with SDL_ttf. SetFont picks one of two
 * faces, a size and a weight. CurrentFont opens each such combination once and keeps it, a failed
 * open included. Rendered keeps text surfaces in a least-recently-used cache keyed by every
 * setting that changes the pixels, so TextOut draws repeated text with a blit alone. Text arrives
 * as Windows-1251 and is turned into UTF-8 only to render or measure it.
 */
#include "platform/ttf_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/cp1251.h"

namespace vv {
namespace {

// Compares byte by byte with Windows-1251 case folding, so font names match whatever their case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Cp1251Lower(uint8_t(a[i])) != Cp1251Lower(uint8_t(b[i]))) return false;
    return true;
}

bool FileExists(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

// The desktop's default brush behind opaque text.
constexpr Rgb kBrush = kWhite;

} // namespace

// Converts points at 96 dpi: 12 points gives (1152 + 36) / 72 = 16 pixels, and 1 point gives 132 /
// 72 = 1.
int FontPixelHeight(int points) {
    // As MulDiv(points, 96, 72): rounded to nearest.
    return std::max(1, (points * 96 + 36) / 72);
}

TtfCanvas::TtfCanvas(SDL_Surface* target, std::string gameFolder, std::size_t cacheLimit)
    : target_(target), cacheLimit_(std::max<std::size_t>(cacheLimit, 1)) {
    if (!gameFolder.empty() && gameFolder.back() != '/') gameFolder += '/';
    fontDir_ = gameFolder + "Fonts/";
    // When TTF_Init fails, shapes and pictures still draw; CurrentFont returns null and text is
    // skipped.
    ttfStarted_ = TTF_Init() == 0;
    if (!ttfStarted_) std::fprintf(stderr, "Text output unavailable: %s\n", TTF_GetError());
}

TtfCanvas::~TtfCanvas() {
    for (CachedText& t : lru_)
        SDL_FreeSurface(t.surface);
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

void TtfCanvas::SetFont(std::string_view name, int points, bool bold) {
    // Only the display face's name, compared without case, selects the display face; every other
    // name gets the sans face.
    face_ = SameName(name, "DS Goose") ? kDisplay : kSans;
    points_ = std::clamp(points, 1, 500);
    bold_ = bold;
}

TTF_Font* TtfCanvas::CurrentFont() {
    const auto key = std::make_tuple(int(face_), points_, bold_);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;

    TTF_Font* font = nullptr;
    if (ttfStarted_) {
        const char* regular = face_ == kDisplay ? kDisplayFontRegular : kSansFontRegular;
        const char* boldFile = face_ == kDisplay ? kDisplayFontBold : kSansFontBold;
        std::string path = fontDir_ + (bold_ ? boldFile : regular);
        bool synthesiseBold = false;
        if (bold_ && !FileExists(path)) {
            // A display font with no bold cut is emboldened, as the desktop does.
            path = fontDir_ + regular;
            synthesiseBold = true;
        }
        const int px = FontPixelHeight(points_);
        // Opening at 72 dpi both ways makes SDL_ttf's size argument a size in pixels.
        font = TTF_OpenFontDPI(path.c_str(), px, 72, 72);
        if (!font) {
            std::fprintf(stderr, "Cannot open font %s: %s\n", path.c_str(), TTF_GetError());
        } else {
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            if (synthesiseBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        }
    }
    // A failed open is stored as null too, so a missing font file is tried, and reported, only
    // once per face, size and weight.
    fonts_.emplace(key, font);
    return font;
}

SDL_Surface* TtfCanvas::Rendered(std::string_view cp1251) {
    // The key packs the face, the bold flag, the raw bytes of points_, the colour and then the
    // text, so the same string in another size or colour is a separate entry. keyScratch_ is
    // reused across calls.
    keyScratch_.clear();
    keyScratch_ += char(face_);
    keyScratch_ += char(bold_);
    keyScratch_.append(reinterpret_cast<const char*>(&points_), sizeof points_);
    keyScratch_ += char(color_.r);
    keyScratch_ += char(color_.g);
    keyScratch_ += char(color_.b);
    keyScratch_.append(cp1251);

    auto found = index_.find(keyScratch_);
    if (found != index_.end()) {
        // A hit moves the entry to the front, the most recently used end; eviction takes from the
        // back.
        lru_.splice(lru_.begin(), lru_, found->second);
        return found->second->surface;
    }
    TTF_Font* font = CurrentFont();
    if (!font) return nullptr;
    const std::string utf8 = Cp1251ToUtf8(cp1251);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{color_.r, color_.g, color_.b, 255});
    if (!surface) return nullptr;
    // Text is mostly empty space: run-length encoding lets every later blit skip it.
    SDL_SetSurfaceRLE(surface, 1);
    lru_.push_front(CachedText{keyScratch_, surface});
    index_.emplace(keyScratch_, lru_.begin());
    while (lru_.size() > cacheLimit_) {
        // The index entry is erased before the pop, because the key it is looked up by lives in
        // the list node.
        index_.erase(lru_.back().key);
        SDL_FreeSurface(lru_.back().surface);
        lru_.pop_back();
    }
    return surface;
}

void TtfCanvas::TextOut(int x, int y, std::string_view cp1251) {
    // A NUL ends the text, as it would for the desktop's text output.
    cp1251 = cp1251.substr(0, cp1251.find('\0'));
    if (!target_ || cp1251.empty()) return;
    SDL_Surface* text = Rendered(cp1251);
    if (!text) return;
    SDL_Rect where{x, y, text->w, text->h};
    // With an opaque brush, the text's box is filled white first, so the blended text lands on
    // white.
    if (!brushClear_) {
        SDL_Rect box = where;
        SDL_FillRect(target_, &box, SDL_MapRGB(target_->format, kBrush.r, kBrush.g, kBrush.b));
    }
    SDL_BlitSurface(text, nullptr, target_, &where);
}

int TtfCanvas::TextWidth(std::string_view cp1251) {
    cp1251 = cp1251.substr(0, cp1251.find('\0'));
    if (cp1251.empty()) return 0;
    TTF_Font* font = CurrentFont();
    if (!font) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, Cp1251ToUtf8(cp1251).c_str(), &w, &h) != 0) return 0;
    return w;
}

void TtfCanvas::SetPen(Rgb color, int width) {
    penColor_ = color;
    penWidth_ = std::clamp(width, 1, 1000); // a zero-width pen draws one pixel wide
}

void TtfCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!target_) return;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // x2 and y2 lie just outside the shape, so its last pixel column is x2 - 1; a rectangle less
    // than one pixel wide or tall draws nothing.
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    // The outline runs along the first and last pixel rows and columns of the
    // rectangle, the pen centred on it.
    const int w = penWidth_;
    // A pen of 3 on (10,10)-(20,20) gives lo 1, left and top 9, right and bottom 18, and outer
    // sides of 12. The strokes cover 9..20, so each edge pixel, 10 and 19, sits mid-stroke.
    const int lo = w / 2;
    const int left = x1 - lo, top = y1 - lo;
    const int right = x2 - 1 - lo, bottom = y2 - 1 - lo; // left/top edge of the far strokes
    const int outerW = right + w - left, outerH = bottom + w - top;
    const Uint32 pixel = SDL_MapRGB(target_->format, penColor_.r, penColor_.g, penColor_.b);
    SDL_Rect strokes[4] = {
        {left, top, outerW, w}, {left, bottom, outerW, w}, {left, top, w, outerH}, {right, top, w, outerH}};
    for (SDL_Rect& r : strokes)
        SDL_FillRect(target_, &r, pixel);
}

void TtfCanvas::Draw(int x, int y, SDL_Surface* picture) {
    if (!target_ || !picture) return;
    // A whole picture, no transparency: the picture's own blend settings are
    // set aside for this copy and put back afterwards.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(picture, &mode);
    Uint32 key = 0;
    // SDL_GetColorKey returns 0 only when the surface has a colour key, so keyed tells whether one
    // must be put back.
    const bool keyed = SDL_GetColorKey(picture, &key) == 0;
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    if (keyed) SDL_SetColorKey(picture, SDL_FALSE, 0);
    SDL_Rect where{x, y, picture->w, picture->h};
    SDL_BlitSurface(picture, nullptr, target_, &where);
    // Both settings are restored after the blit, so later keyed or blended uses of the picture
    // behave as before.
    SDL_SetSurfaceBlendMode(picture, mode);
    if (keyed) SDL_SetColorKey(picture, SDL_TRUE, key);
}

} // namespace vv
