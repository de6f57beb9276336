#pragma once

#include "platform/xm_writer.h"

namespace vv::soundgen {

// "Sound\1.xm": a calm underwater theme in D minor for the menus.
xm::Module MenuTheme();
// "Sound\2.xm": a livelier theme in A minor for games.
xm::Module GameTheme();

} // namespace vv::soundgen
