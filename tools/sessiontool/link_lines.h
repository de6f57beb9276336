#pragma once
// The lines sessiontool prints for an internet session's links.

#include <cstdint>
#include <set>

#include "net/dxplay.h"
#include "shell/internet_links.h"

namespace vv::tool {

class LinkLines {
  public:
    // One line "LINK PLAYER direct|relay RTT-MS" for each player whose link
    // came up since the last call.
    void Report(const TDXPlay& play, const InternetLinks& links);

  private:
    std::set<uint32_t> reported_;
};

// Diagnostics of the links, on standard error.
void LogLink(const std::string& line);

} // namespace vv::tool
