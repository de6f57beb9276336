#pragma once
// The text canvas of the back surface, on SDL_ttf. Fonts are asked for by
// their Windows names and found as files in the game folder's "Fonts" folder;
// rendered strings are kept in a bounded cache, since the same few dozen
// texts are written every frame.

#include <SDL_ttf.h>

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/platform.h"

namespace vv {

// The font files the build lays into <game folder>/Fonts/.
inline constexpr const char* kDisplayFontRegular = "DisplayRegular.ttf"; // "DS Goose" or its stand-in
inline constexpr const char* kDisplayFontBold = "DisplayBold.ttf";
inline constexpr const char* kSansFontRegular = "SansRegular.ttf"; // "Arial" and every other name
inline constexpr const char* kSansFontBold = "SansBold.ttf";

// Windows' font height in pixels for a size in points on a 96 dpi screen.
int FontPixelHeight(int points);

class TtfCanvas final : public Canvas {
  public:
    TtfCanvas(SDL_Surface* target, std::string gameFolder, std::size_t cacheLimit = 512);
    ~TtfCanvas() override;
    TtfCanvas(const TtfCanvas&) = delete;
    TtfCanvas& operator=(const TtfCanvas&) = delete;

    void SetTarget(SDL_Surface* target) { target_ = target; }

    void SetFont(std::string_view name, int points, bool bold) override;
    void SetFontColor(Rgb color) override { color_ = color; }
    void SetBrushClear(bool clear) override { brushClear_ = clear; }
    void TextOut(int x, int y, std::string_view cp1251) override;
    int TextWidth(std::string_view cp1251) override;
    void SetPen(Rgb color, int width) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Draw(int x, int y, SDL_Surface* picture) override;

    std::size_t CachedTexts() const { return lru_.size(); }

  private:
    enum Face { kDisplay = 0, kSans = 1 };
    struct CachedText {
        std::string key;
        SDL_Surface* surface;
    };

    TTF_Font* CurrentFont();
    SDL_Surface* Rendered(std::string_view cp1251);

    SDL_Surface* target_;
    std::string fontDir_;
    std::size_t cacheLimit_;
    bool ttfStarted_ = false;

    Face face_ = kSans;
    int points_ = 8;
    bool bold_ = false;
    Rgb color_ = kBlack;
    bool brushClear_ = false;
    Rgb penColor_ = kBlack;
    int penWidth_ = 1;

    std::map<std::tuple<int, int, bool>, TTF_Font*> fonts_; // null: the file could not be opened
    std::list<CachedText> lru_;                             // most recently used first
    std::unordered_map<std::string, std::list<CachedText>::iterator> index_;
    std::string keyScratch_;
};

} // namespace vv
