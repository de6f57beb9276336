// Shared by the contact sheet and the mock screens: pictures read through the
// game's own package reader, turned into Cairo surfaces.
#pragma once

#include <cairo.h>

#include <string>

#include "sprites/picture_list.h"

namespace vv::sheet {

// The picture as the game holds it; with `showKey` its transparent colour becomes
// a checkerboard, otherwise fully transparent.
cairo_surface_t* ToSurface(const TPictureCollectionItem& item, bool showKey);

// Writes mock screens of the game into `outDir`; returns false on failure.
bool WriteMockScreens(TPictureCollection& menu, TPictureCollection& game, const std::string& outDir);

} // namespace vv::sheet
