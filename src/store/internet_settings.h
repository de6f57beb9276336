#pragma once
// The internet play settings, in a small text file of their own beside
// Config.cfg ("Internet.cfg"): whether the game list also shows the public
// games of our service, whether a game the player creates is listed there,
// and which service that is. Config.cfg keeps its fixed record; this file is
// for the player to read and change, so it is plain "key = value" lines.

#include <string>
#include <string_view>

namespace vv {

struct InternetSettings {
    // The game list shows the service's public games after the LAN's.
    bool list = true;
    // A created game is listed for everyone. Off until the player asks: it
    // shows the game's name and the player's public address to strangers.
    bool announce = false;
    // The service's base address; empty: the build's score service.
    std::string service;
};

inline constexpr const char* kInternetSettingsFileName = "Internet.cfg";

// Reads the settings from the text; unknown keys and values that are not a
// yes or a no keep the defaults, so a hand-edited file never stops the game.
InternetSettings ParseInternetSettings(std::string_view text);
// The file as the game writes it: every setting with a line saying what it does.
std::string FormatInternetSettings(const InternetSettings& settings);

// Loads the file from `folder` (which ends with a separator); a missing file
// is written with the defaults so the player finds it beside Config.cfg. A
// file that cannot be read or written leaves the defaults in memory: internet
// play is never worth a failed start.
InternetSettings LoadInternetSettings(const std::string& folder);
// Writes the file into `folder` whole, beside the old one and renamed over
// it, so a write cut short never leaves half a file; false when it could not.
bool SaveInternetSettings(const std::string& folder, const InternetSettings& settings);

} // namespace vv
