#include "link_lines.h"

#include <cstdio>
#include <iostream>

namespace vv::tool {

namespace {

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string PathWord(LinkPath path) {
    // The line says only whether the relay carries the link; stderr tells
    // a punched path from one across a LAN.
    return path == LinkPath::Relay ? "relay" : "direct";
}

} // namespace

void LogLink(const std::string& line) {
    std::cerr << "sessiontool: " + line + "\n";
}

void LinkLines::Report(const TDXPlay& play, const InternetLinks& links) {
    for (const TDXPlayPlayer& p : play.Players()) {
        if (!p.IsRemote || reported_.count(p.Id)) continue;
        const auto link = play.Link(p.Id);
        if (!link || !link->linked) continue;
        reported_.insert(p.Id);
        // A player reached at its address is direct.
        const LinkPath path = link->tag ? links.PathOf(*link->tag) : LinkPath::Direct;
        LogLink(p.Name + " linked " + LinkPathName(path));
        Line("LINK " + p.Name + " " + PathWord(path) + " " + std::to_string(link->roundTripMs));
    }
}

} // namespace vv::tool
