#pragma once
// Where the 800 x 600 game picture sits in a window or on a full screen, and
// the mapping of pointer positions between the two.

namespace vv {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// Windowed: the picture 1:1, centred in the output. Full screen: the largest
// picture with the 4:3 ratio that fits, centred, black bars at the sides or
// above and below.
Viewport PictureViewport(int outputW, int outputH, bool scaled);

// A pointer position in output pixels as picture coordinates, clamped to the
// picture (a pointer on a bar reads as the nearest edge of the picture).
void OutputToPicture(const Viewport& view, int ox, int oy, int& px, int& py);
void PictureToOutput(const Viewport& view, int px, int py, int& ox, int& oy);

} // namespace vv
