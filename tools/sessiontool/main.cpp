// sessiontool: lists, hosts or joins game sessions from a terminal, for
// players whose LAN game does not show up and for our own network tests.
//
//   sessiontool [OPTIONS] list [ADDRESS]
//   sessiontool [OPTIONS] host SESSION PLAYER
//   sessiontool [OPTIONS] join SESSION PLAYER [ADDRESS]
//   sessiontool --directory URL link-host|link-join SESSION PLAYER
//
// OPTIONS: --port N (session port), --discovery-port N, --broadcast ADDRESS
// (ask this address instead of every interface's broadcast; repeatable),
// --hex (lines and messages are bytes written as hexadecimal pairs),
// --directory URL (our service: list, announce and join internet sessions).
// While in a session every line of standard input goes to all players, and
// every event is one line on standard output. A line "/sleep N" is not sent:
// the tool stops taking events for N seconds, as a game behind a modal box
// would, then prints "SLEPT N".

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ice_pair.h"
#include "link_lines.h"
#include "net/dxplay.h"
#include "shell/internet_links.h"
#include "store/directory_client.h"
#include "store/session_announcer.h"

namespace {

using vv::TDXPlay;

constexpr const char* kUsage =
    "usage: sessiontool [--port N] [--discovery-port N] [--broadcast ADDRESS] [--hex] [--directory URL]\n"
    "                   [--local-address ADDRESS]\n"
    "                   list [ADDRESS] | host SESSION PLAYER | join SESSION PLAYER [ADDRESS]\n"
    "       sessiontool --directory URL link-host|link-join SESSION PLAYER\n"
    "In a session each line of input goes to every other player and each event is a line\n"
    "of output (OPEN, ADD ID NAME, DEL ID NAME, MSG NAME: TEXT, HOST, LOST, CLOSE).\n"
    "  --hex      a line is a message written as hexadecimal byte pairs (\"25 01 00 00\"),\n"
    "             at least 4 bytes; messages are shown the same way\n"
    "  --directory URL\n"
    "             our service's base address (http://HOST:PORT) for internet sessions:\n"
    "             list prints its sessions after the LAN's, one a line as\n"
    "               SESSION ROW NAME PLAYERS/MAX open|playing internet\n"
    "             (or INTERNET UNAVAILABLE REASON); host announces the session there,\n"
    "             keeps it listed while hosting and withdraws it on leaving (LISTED ID,\n"
    "             or UNLISTED REASON while it cannot), as does a player who takes over\n"
    "             as host; join looks a session up there by name before the LAN. Its\n"
    "             players link to each other with no forwarded port (directly,\n"
    "             through their NATs, or through the service's relay) and each link\n"
    "             prints LINK PLAYER direct|relay RTT-MS once up; a host that does not\n"
    "             link this way is joined as before, on the LAN or at its public\n"
    "             address. A player who takes over such a session plays on unlisted\n"
    "  --local-address ADDRESS\n"
    "             offer only this address of this machine for links (repeatable;\n"
    "             default: every interface's but loopback)\n"
    "  link-host, link-join\n"
    "             two players with no forwarded port: they meet in the directory,\n"
    "             link by ICE (directly, through their NATs, or through the service's\n"
    "             relay) and print LINK PLAYER direct|punched|relay RTT-MS, then\n"
    "             MSG PLAYER: TEXT for each line the other sends (LINK FAILED REASON\n"
    "             when no path was found)\n"
    "  /sleep N   (a line) take no events for N seconds, then print SLEPT N\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

// "25 01 00 00" or "25010000" to bytes; nothing for anything else.
std::optional<std::vector<uint8_t>> ParseHex(const std::string& line) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (i + 1 >= line.size() || digit(line[i]) < 0 || digit(line[i + 1]) < 0) return std::nullopt;
        bytes.push_back(uint8_t(digit(line[i]) * 16 + digit(line[i + 1])));
        i += 2;
    }
    return bytes;
}

std::string Hex(const uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i) out += ' ';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

std::string Printable(const uint8_t* data, std::size_t size) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Printable(const std::string& s) {
    return Printable(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void SetAddress(TDXPlay& play, const std::string& address) {
    play.TCPIPSetting.HostName = address.empty() ? " " : address;
}

int List(TDXPlay& play, const std::string& address, const std::string& directory) {
    play.UseProvider(vv::kTcpIpProvider);
    SetAddress(play, address);
    play.ListSessions();
    for (const vv::TDXPlaySession& s : play.SessionNames()) {
        Line(Printable(s.Name) + "\t" + std::to_string(s.Players) + "/" + std::to_string(s.MaxPlayers) +
             "\t" + vv::Ipv4ToText(s.HostIpv4) + ":" + std::to_string(s.HostPort));
    }
    if (directory.empty()) return 0;
    vv::DirectoryClient client(directory);
    const auto sessions = client.List();
    if (!sessions) {
        Line("INTERNET UNAVAILABLE " + Printable(client.LastError()));
        return 0;
    }
    // Rows count on from the LAN's, as one listing shows them.
    std::size_t row = play.SessionNames().size();
    for (const vv::DirectorySession& s : *sessions)
        Line("SESSION " + std::to_string(row++) + " " + Printable(s.name) + " " + std::to_string(s.players) +
             "/" + std::to_string(s.maxPlayers) + " " + (s.playing ? "playing" : "open") + " internet");
    return 0;
}

// The row of the session called `name` in the current listing, if there is one.
std::optional<std::size_t> Find(TDXPlay& play, const std::string& name) {
    const auto& rows = play.SessionNames();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].Name == name) return row;
    return std::nullopt;
}

// Asks the host of a listed internet session at its public address; true once
// the session is in the listing under `name`.
bool ListInternetSession(TDXPlay& play, const std::string& directory, const std::string& name) {
    vv::DirectoryClient client(directory);
    const auto sessions = client.List();
    if (!sessions) {
        std::cerr << "sessiontool: internet sessions unavailable: " << client.LastError() << "\n";
        return false;
    }
    for (const vv::DirectorySession& s : *sessions) {
        if (s.name != name || s.playing) continue;
        SetAddress(play, s.address);
        play.DiscoveryPort = s.discoveryPort;
        play.ListSessions();
        if (Find(play, name)) return true;
    }
    return false;
}

// The open internet session listed as `name`, if there is one.
std::optional<vv::DirectorySession> Listed(const std::string& directory, const std::string& name) {
    vv::DirectoryClient client(directory);
    const auto sessions = client.List();
    if (!sessions) return std::nullopt;
    for (const vv::DirectorySession& s : *sessions)
        if (s.name == name && !s.playing) return s;
    return std::nullopt;
}

// Joins a listed session whose players link through the directory: once the
// links are up, the host is asked in at its link's loopback port.
void JoinOverLinks(TDXPlay& play, const vv::DirectorySession& listed, vv::InternetLinks& links,
                   const std::string& player) {
    const auto port = links.WaitForHost();
    if (!port) throw vv::EDXPlayError("Session " + listed.name + " does not answer: no path to its host");
    play.Routes = links.Mesh();
    vv::TDXPlaySession row;
    row.Name = listed.name;
    row.Instance = vv::ParseInstance(listed.instance).value_or(vv::NetGuid{});
    row.HostIpv4 = vv::ResolveIpv4("127.0.0.1").value_or(0);
    row.HostPort = *port;
    row.Players = listed.players;
    row.MaxPlayers = listed.maxPlayers;
    play.JoinSession(row, player);
}

std::unique_ptr<vv::InternetLinks> NewLinks(const std::string& directory, const std::string& player,
                                            const std::vector<std::string>& localAddresses) {
    return std::make_unique<vv::InternetLinks>(vv::InternetLinks::Options{
        .service = directory, .player = player, .localAddresses = localAddresses, .log = vv::tool::LogLink});
}

// What a line of input asks for: a pause, a message, or nothing (after an error).
void Take(TDXPlay& play, std::string line, bool hex) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("/sleep ", 0) == 0) {
        const std::string seconds = line.substr(7);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(seconds.c_str())));
        Line("SLEPT " + seconds);
        return;
    }
    std::vector<uint8_t> bytes(line.begin(), line.end());
    if (hex) {
        const auto parsed = ParseHex(line);
        if (!parsed || parsed->size() < 4) {
            std::cerr << "sessiontool: not sent, want at least 4 bytes as hexadecimal pairs: " << line
                      << "\n";
            return;
        }
        bytes = *parsed;
    } else if (bytes.size() < 4) {
        bytes.resize(4, ' ');
    }
    try {
        play.SendData(0, bytes.data(), bytes.size());
    } catch (const vv::EDXPlayError& e) {
        std::cerr << "sessiontool: not sent: " << e.what() << "\n";
    }
}

// Keeps the session listed in the directory while this player hosts it: from
// the start for its creator, from the hand-over for a player who takes over.
std::unique_ptr<vv::SessionAnnouncer> Announce(TDXPlay& play, const std::string& directory) {
    vv::Announcement session{.name = play.OpenSessionName(),
                             .players = play.Players().Count(),
                             .maxPlayers =
                                 play.MaxPlayers > 0 ? play.MaxPlayers : int(vv::kMaxSessionPlayers),
                             .port = play.SessionPort(),
                             .discoveryPort = play.DiscoveryPort,
                             .instance = vv::InstanceText(play.OpenSessionInstance())};
    return std::make_unique<vv::SessionAnnouncer>(
        directory, session, [](vv::SessionAnnouncer::Event e, const std::string& detail) {
            Line((e == vv::SessionAnnouncer::Event::Listed ? "LISTED " : "UNLISTED ") + Printable(detail));
        });
}

// Sends every line of standard input until it ends or the session does.
// `links`: the session's players are linked through the directory.
int Converse(TDXPlay& play, bool hex, const std::string& directory, vv::InternetLinks* links) {
    std::unique_ptr<vv::SessionAnnouncer> announcer;
    vv::tool::LinkLines lines;
    bool wasHost = false;
    // Players linked through the directory are named by their places in its
    // entry, which only the session's creator holds: a player who takes over
    // plays on with everyone there, unlisted.
    const bool mayList = !links || play.IsHost();
    auto reportHost = [&] {
        if (play.IsHost() && !wasHost) Line("HOST");
        wasHost = play.IsHost();
        if (play.IsHost() && play.IsOpen() && !directory.empty() && mayList) {
            if (!announcer) announcer = Announce(play, directory);
            announcer->SetPlayers(play.Players().Count(), false);
        }
        if (links) {
            if (announcer) links->SetHosted(announcer->Hosted());
            lines.Report(play, *links);
        }
    };
    reportHost();
    std::string pending;
    bool inputOpen = true;
    while (play.IsOpen()) {
        pollfd p{0, POLLIN, 0};
        if (inputOpen && poll(&p, 1, 5) > 0) {
            char buffer[4096];
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0) {
                inputOpen = false;
            } else {
                pending.append(buffer, std::size_t(n));
            }
        } else if (!inputOpen) {
            break;
        }
        for (std::size_t end; play.IsOpen() && (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            Take(play, line, hex);
            play.Poll();
            reportHost();
        }
        play.Poll();
        reportHost();
    }
    if (!inputOpen && !pending.empty() && play.IsOpen()) Take(play, pending, hex);
    play.CloseSession();
    announcer.reset(); // withdraws the entry
    return 0;
}

int Run(std::vector<std::string> args) {
    TDXPlay play;
    bool hex = false;
    std::string directory;
    std::vector<std::string> localAddresses;
    while (!args.empty() && args[0].rfind("--", 0) == 0) {
        if (args[0] == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (args[0] == "--hex") {
            hex = true;
            args.erase(args.begin());
            continue;
        }
        if (args.size() < 2) return Usage();
        const std::string option = args[0], value = args[1];
        args.erase(args.begin(), args.begin() + 2);
        if (option == "--port")
            play.TCPIPSetting.Port = uint16_t(std::stoi(value));
        else if (option == "--discovery-port")
            play.DiscoveryPort = uint16_t(std::stoi(value));
        else if (option == "--broadcast")
            play.BroadcastAddresses.push_back(value);
        else if (option == "--directory")
            directory = value;
        else if (option == "--local-address")
            localAddresses.push_back(value);
        else
            return Usage();
    }
    if (args.empty()) return Usage();
    const std::string command = args[0];

    play.OnOpen = [](auto&) { Line("OPEN"); };
    play.OnClose = [](auto&) { Line("CLOSE"); };
    play.OnSessionLost = [](auto&) { Line("LOST"); };
    play.OnAddPlayer = [](auto&, const vv::TDXPlayPlayer& p) {
        Line("ADD " + std::to_string(p.Id) + " " + Printable(p.Name));
    };
    play.OnDeletePlayer = [](auto&, const vv::TDXPlayPlayer& p) {
        Line("DEL " + std::to_string(p.Id) + " " + Printable(p.Name));
    };
    play.OnMessage = [hex](auto&, const vv::TDXPlayPlayer& from, const uint8_t* data, std::size_t size) {
        Line("MSG " + Printable(from.Name) + ": " + (hex ? Hex(data, size) : Printable(data, size)));
    };

    if ((command == "link-host" || command == "link-join") && args.size() == 3 && !directory.empty())
        return vv::tool::IcePair(directory, command == "link-host", args[1], args[2]);
    if (command == "list" && args.size() <= 2) return List(play, args.size() == 2 ? args[1] : "", directory);
    if (command == "host" && args.size() == 3) {
        play.UseProvider(vv::kTcpIpProvider);
        std::unique_ptr<vv::InternetLinks> links;
        if (!directory.empty()) {
            links = NewLinks(directory, args[2], localAddresses);
            links->Host();
            play.Routes = links->Mesh();
        }
        play.OpenSession(true, args[1], args[2]);
        return Converse(play, hex, directory, links.get());
    }
    if (command == "join" && (args.size() == 3 || args.size() == 4)) {
        play.UseProvider(vv::kTcpIpProvider);
        // A host that has just started, or just taken over, may miss the
        // first listing; ask a few times before giving up.
        const std::string lanAddress = args.size() == 4 ? args[3] : "";
        const uint16_t lanDiscoveryPort = play.DiscoveryPort;
        std::unique_ptr<vv::InternetLinks> links;
        std::string notLinking;
        for (int attempt = 0;; ++attempt) {
            // A session in the directory whose players link through it is
            // joined that way even when the LAN shows it too: its players
            // elsewhere are reachable only over links.
            const auto listed = directory.empty() ? std::nullopt : Listed(directory, args[1]);
            if (listed && listed->id != notLinking) {
                links = NewLinks(directory, args[2], localAddresses);
                if (links->Join(*listed)) {
                    JoinOverLinks(play, *listed, *links, args[2]);
                    break;
                }
                links.reset();
                notLinking = listed->id; // asked once is enough
            }
            SetAddress(play, lanAddress);
            play.DiscoveryPort = lanDiscoveryPort;
            play.ListSessions();
            std::optional<std::size_t> row = Find(play, args[1]);
            if (!row && !directory.empty() && ListInternetSession(play, directory, args[1]))
                row = Find(play, args[1]);
            if (row) {
                play.JoinSession(*row, args[2]);
                break;
            }
            if (attempt == 5) throw vv::EDXPlayError("Session '" + args[1] + "' not found");
        }
        return Converse(play, hex, directory, links.get());
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const vv::EDXPlayError& e) {
        Line(e.what());
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "sessiontool: " << e.what() << "\n";
        return 2;
    }
}
