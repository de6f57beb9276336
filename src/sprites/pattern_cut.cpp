#include "sprites/pattern_cut.h"

#include <algorithm>

namespace vv {

namespace {

// Whatever the package says, a pattern never reaches past its surface.
CutPlan ClipToSurfaces(CutPlan plan) {
    for (CutPattern& p : plan.patterns) {
        const CutRect& s = plan.surfaces[size_t(p.surface)];
        p.rect.x = std::clamp(p.rect.x, 0, s.w);
        p.rect.y = std::clamp(p.rect.y, 0, s.h);
        p.rect.w = std::clamp(p.rect.w, 0, s.w - p.rect.x);
        p.rect.h = std::clamp(p.rect.h, 0, s.h - p.rect.y);
    }
    return plan;
}

CutPlan Plan(const CutGeometry& g) {
    CutPlan plan;
    const int64_t PW = g.pictureWidth, PH = g.pictureHeight;
    if (PW <= 0 || PH <= 0) return plan;
    const int64_t W = g.Width(), H = g.Height();
    if (W == PW && H == PH) {
        plan.surfaces.push_back({0, 0, int(PW), int(PH)});
        plan.patterns.push_back({0, {0, 0, int(PW), int(PH)}});
        return plan;
    }
    // Widths and gaps come from the package: guard against zero or negative
    // cells rather than divide by them.
    const int64_t cellW = W + g.SkipWidth, cellH = H + g.SkipHeight;
    if (W <= 0 || H <= 0 || cellW <= 0 || cellH <= 0) return plan;
    const int64_t rows = std::max<int64_t>(0, (PH + g.SkipHeight) / cellH);
    const int64_t columns = std::max<int64_t>(0, (PW + g.SkipWidth) / cellW);
    if (rows == 0 || columns == 0) return plan;
    // A one-pixel pattern over a huge picture would ask for millions of
    // rectangles; no real entry comes near this.
    if (rows * columns > kMaxPatterns) return plan;

    // A negative gap makes neighbouring patterns overlap: tiles would cut
    // through them, so such an entry keeps the whole picture on one surface.
    if (g.SystemMemory || g.SkipWidth < 0 || g.SkipHeight < 0) {
        plan.surfaces.push_back({0, 0, int(PW), int(PH)});
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c)
                plan.patterns.push_back({0, {int(c * cellW), int(r * cellH), int(W), int(H)}});
        return plan;
    }

    const int64_t tw = std::min(cellW * ((cellW + 511) / cellW), cellW * columns);
    const int64_t th = std::min(cellH * ((cellH + 511) / cellH), cellH * rows);
    if (tw <= 0 || th <= 0) return plan;
    const int64_t across = (tw + PW - 1) / tw, down = (th + PH - 1) / th;
    for (int64_t l = 0; l < down; ++l) {
        for (int64_t m = 0; m < across; ++m) {
            int64_t w = std::min(tw, PW - tw * m), h = std::min(th, PH - th * l);
            if (w == 0) w = tw;
            if (h == 0) h = th;
            plan.surfaces.push_back({int(tw * m), int(th * l), int(w), int(h)});
        }
    }
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < columns; ++c) {
            const int64_t tile = (c * cellW / tw) + across * (r * cellH / th);
            plan.patterns.push_back({int(tile), {int(c * cellW % tw), int(r * cellH % th), int(W), int(H)}});
        }
    }
    return plan;
}

} // namespace

CutPlan PlanPatterns(const CutGeometry& g) {
    return ClipToSurfaces(Plan(g));
}

int PatternCountBeforeBuild(const CutGeometry& g) {
    const int64_t PW = g.pictureWidth, PH = g.pictureHeight;
    const int64_t W = g.Width(), H = g.Height();
    const int64_t cellW = W + g.SkipWidth, cellH = H + g.SkipHeight;
    if (PW <= 0 || PH <= 0 || cellW <= 0 || cellH <= 0) return 0;
    int64_t columns = PW / cellW, rows = PH / cellH;
    if (PW - columns * cellW == W) ++columns;
    if (PH - rows * cellH == H) ++rows;
    const int64_t count = columns * rows;
    return count > INT32_MAX ? INT32_MAX : int(count);
}

} // namespace vv
