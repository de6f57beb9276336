#pragma once
// Internet shortcut files (".url"): the one line the game needs from them.

#include <optional>
#include <string>
#include <string_view>

namespace vv {

// The address of the first "URL=" line that names an http or https address,
// with surrounding blanks and a trailing carriage return taken off. Any other
// scheme (a local program, a file) is refused: the file lies beside the game
// and anyone may have written it.
std::optional<std::string> ShortcutUrl(std::string_view fileText);

} // namespace vv
