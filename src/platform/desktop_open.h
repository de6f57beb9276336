#pragma once
// Opening files and web addresses with the desktop's default handler, the
// way the game's links and the exit launcher need it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vv {

// True for an "http://" or "https://" address (any letter case).
bool IsWebAddress(std::string_view text);

// The address of an internet-shortcut file's "URL=" line, only when it is a
// web address; nothing for any other scheme (javascript:, file:, ...) or when
// the line is missing.
std::optional<std::string> WebAddressOfShortcut(std::string_view content);

// What to hand the desktop's opener for `target`: a web address as it is, a
// ".url" file as the web address inside it, any other file by its path (made
// safe from being read as an option). Nothing when there is nothing to open.
std::optional<std::string> OpenerArgument(const std::string& target);

// Starts the desktop's opener on `argument` without a shell and without
// waiting for it. Returns its process id, -1 when it could not be started.
int LaunchOpener(const std::string& argument);

// Collects those of `pids` that have finished (so they leave no zombies) and
// removes them from the list; the others are left running.
void ReapOpeners(std::vector<int>& pids);

} // namespace vv
