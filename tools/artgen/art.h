// The picture catalogue: every generator adds its pictures here, main() writes them out.
#pragma once

#include "paint.h"

#include <string>
#include <vector>

namespace vv::art {

enum class Package { Menu, Game };

struct Picture {
    Package package;
    std::string name;
    Flat image;
    int patternWidth = 0; // 0: the whole picture
    int patternHeight = 0;
    bool transparent = true;
};

class Catalogue {
  public:
    void Add(Package p, std::string name, Flat image, int pw = 0, int ph = 0, bool transparent = true) {
        items_.push_back({p, std::move(name), std::move(image), pw, ph, transparent});
    }
    const std::vector<Picture>& items() const { return items_; }

  private:
    std::vector<Picture> items_;
};

// Water tone that soft sprite edges are blended against.
inline Rgb WaterMatte() {
    return Hex(0x1C5A78);
}

// The main menu's items all share one size.
constexpr int kMenuItemW = 420;
constexpr int kMenuItemH = 52;

void AddFish(Catalogue& cat);
void AddHazards(Catalogue& cat);
void AddScenery(Catalogue& cat); // game backgrounds, seaweed, bubbles
void AddHud(Catalogue& cat);     // skeleton, lives, prey and growth counters, round and frag plates
void AddMenus(Catalogue& cat);   // menu background, panels, highlights, dialog, results table, help

// Pieces shared between generators (the help pages show the hazards and fish).
std::unique_ptr<Canvas> DrawFishFrame(int kind, int frame, int w, int h);
void FishPatternSize(int kind, int& w, int& h);
std::unique_ptr<Canvas> DrawHazardFrame(int kind, int frame, int size);
constexpr int kHazardSize = 64;
std::unique_ptr<Canvas> DrawSeaBackground(int variant); // 0: menu, 1, 2: the two game seas
void DrawHudBand(Canvas& c);
std::unique_ptr<Canvas> DrawIcon(int size);

void AddDialogs(Catalogue& cat);   // question dialog, round results table
void AddHelpPages(Catalogue& cat); // the six help pages

} // namespace vv::art
