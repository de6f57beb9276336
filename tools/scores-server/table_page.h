#pragma once
// The public page of best results, for phones and desktops alike.

#include <string>
#include <string_view>
#include <vector>

#include "score_store.h"

namespace vv {

// Text safe inside HTML text and attribute values.
std::string HtmlEscape(std::string_view utf8);

// A complete UTF-8 HTML document; names and texts arrive as Windows-1251.
std::string RenderTablePage(const std::vector<ScoreEntry>& entries);

} // namespace vv
