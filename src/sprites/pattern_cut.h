#pragma once
// How a picture is cut into equally sized patterns, as pure arithmetic so
// the tool, the list and the tests share one rule.

#include <cstdint>
#include <vector>

namespace vv {

inline constexpr int64_t kMaxPatterns = int64_t(1) << 20;

struct CutRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const CutRect&, const CutRect&) = default;
};

struct CutPattern {
    int surface = 0; // index into CutPlan::surfaces
    CutRect rect;    // on that surface
    friend bool operator==(const CutPattern&, const CutPattern&) = default;
};

struct CutGeometry {
    int pictureWidth = 0, pictureHeight = 0;
    int32_t PatternWidth = 0, PatternHeight = 0;
    int32_t SkipWidth = 0, SkipHeight = 0;
    bool SystemMemory = false;

    // The entry's width and height: the pattern's, or the whole picture's.
    int32_t Width() const { return PatternWidth > 0 ? PatternWidth : pictureWidth; }
    int32_t Height() const { return PatternHeight > 0 ? PatternHeight : pictureHeight; }
};

struct CutPlan {
    std::vector<CutRect> surfaces; // rectangles of the picture, one surface each
    std::vector<CutPattern> patterns;
};

// The surfaces and patterns an entry builds. Display-memory entries are split
// into tiles of about 512 pixels a side; system-memory ones keep one surface.
CutPlan PlanPatterns(const CutGeometry& g);

// The pattern count an entry reports before it is built.
int PatternCountBeforeBuild(const CutGeometry& g);

} // namespace vv
