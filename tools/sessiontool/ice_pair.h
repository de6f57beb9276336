#pragma once
// sessiontool's two-player internet link with no forwarded port: both
// players meet in our service's directory, exchange their ICE descriptions
// there, and talk ENet over whatever path the agents pick (direct, punched
// through both NATs, or relayed).

#include <string>

namespace vv::tool {

// `host`: announce SESSION and wait for one player; otherwise join the
// directory's SESSION. Prints LINK PLAYER PATH RTT-MS once linked, MSG
// PLAYER: TEXT for each message, and sends each line of standard input; ends
// when standard input does. The exit status: 0 linked, 1 not.
int IcePair(const std::string& directory, bool host, const std::string& session, const std::string& player);

} // namespace vv::tool
