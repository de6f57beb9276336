#pragma once
// The server's settings from its command line and from a configuration file.
// A file holds one "name = value" a line, named as the long options are
// without their dashes; "#" starts a comment line. "--config FILE" applies
// the file where it stands, so the options after it on the command line win.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_server.h"

namespace vv {

struct ServerArguments {
    ScoreServerOptions options;
    bool help = false;
    // Empty when every option was good.
    std::string error;
};

// Reads a whole file; nothing when it cannot be read. A seam for the tests.
using ReadTextFile = std::function<std::optional<std::string>(const std::string& path)>;
std::optional<std::string> ReadWholeFile(const std::string& path);

ServerArguments ParseServerArguments(const std::vector<std::string>& args, ScoreServerOptions defaults,
                                     const ReadTextFile& read = ReadWholeFile);

// Applies the settings of a configuration file's text; `name` names the file
// in the messages. Empty when every line was good.
std::string ApplyServerConfig(std::string_view text, const std::string& name, ScoreServerOptions& options);

} // namespace vv
