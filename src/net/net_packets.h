#pragma once
// Wire records of the session transport: the discovery datagrams (plain UDP)
// and the session messages (carried by ENet). All little-endian, unpadded.
// Every parser takes hostile bytes: it checks each length against what is
// left, rejects trailing garbage, and cuts names to their limits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_guid.h"

namespace vv {

// 2: members admit a newcomer only once the host has introduced it.
inline constexpr uint8_t kNetProtocolVersion = 2;
// Session names are short in the game (10 characters); the cap keeps a
// discovery reply small, so the responder is no useful amplifier.
inline constexpr std::size_t kMaxSessionNameBytes = 64;
inline constexpr std::size_t kMaxPlayerNameBytes = 1024;
// Everyone talks to everyone, so a session has a practical ceiling.
inline constexpr std::size_t kMaxSessionPlayers = 32;
inline constexpr std::size_t kMaxDataBytes = 64 * 1024;

// ------------------------------------------------------------ discovery

struct DiscoveryQuery {
    NetGuid app;
    uint32_t nonce = 0; // ties the replies to one listing
};

struct DiscoveryReply {
    NetGuid app;
    uint32_t nonce = 0;
    NetGuid instance;
    uint16_t sessionPort = 0;
    uint8_t players = 0;
    uint8_t maxPlayers = 0; // 0: no limit
    std::string name;
    // The session's players are in a game, not in its room. On the wire it is
    // the top bit of the player limit, which no limit reaches, so an older
    // lister reads only a larger limit.
    bool inPlay = false;
};

inline constexpr std::size_t kDiscoveryQuerySize = 25;

std::vector<uint8_t> EncodeDiscoveryQuery(const DiscoveryQuery& query);
std::optional<DiscoveryQuery> ParseDiscoveryQuery(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeDiscoveryReply(const DiscoveryReply& reply);
std::optional<DiscoveryReply> ParseDiscoveryReply(std::span<const uint8_t> bytes);

// ------------------------------------------------------------ session messages

enum class SessionMsg : uint8_t {
    Join = 1,    // joiner -> host: may I come in
    Welcome = 2, // host -> joiner: yes, and here is everyone else
    Refuse = 3,  // host -> joiner: no
    Hello = 4,   // joiner -> every other member: I am in, the host has introduced me
    HelloAck = 5,
    Data = 6, // game bytes
    Beat = 7, // "still here", sent unreliably several times a second
    // host -> every member: this newcomer is in, by my leave; expect its Hello.
    Introduce = 8,
};

enum class RefuseReason : uint8_t { WrongSession = 1, Full = 2, DuplicateId = 3, NotHost = 4 };

struct JoinMsg {
    NetGuid app;
    NetGuid instance;
    uint32_t id = 0;
    uint16_t listenPort = 0;
    std::string name;
};

struct MemberEntry {
    uint32_t id = 0;
    uint32_t seq = 0;  // join order; the smallest present is the host
    uint32_t ipv4 = 0; // as the octets lie in memory (network order)
    uint16_t port = 0;
    std::string name;
};

struct WelcomeMsg {
    uint32_t seq = 0; // the joiner's own place in the join order
    uint8_t maxPlayers = 0;
    std::string sessionName;
    std::vector<MemberEntry> members; // everyone but the joiner
};

struct HelloMsg {
    NetGuid instance;
    uint32_t id = 0;
    uint32_t seq = 0;
    uint16_t listenPort = 0;
    std::string name;
};

std::vector<uint8_t> EncodeJoin(const JoinMsg& msg);
std::vector<uint8_t> EncodeWelcome(const WelcomeMsg& msg);
std::vector<uint8_t> EncodeRefuse(RefuseReason reason);
std::vector<uint8_t> EncodeHello(const HelloMsg& msg);
std::vector<uint8_t> EncodeHelloAck();
std::vector<uint8_t> EncodeIntroduce(const MemberEntry& newcomer);
std::vector<uint8_t> EncodeBeat();
std::vector<uint8_t> EncodeData(std::span<const uint8_t> payload);

// The type byte of a session message, or nullopt for an empty or unknown one.
std::optional<SessionMsg> PeekSessionMsg(std::span<const uint8_t> bytes);
std::optional<JoinMsg> ParseJoin(std::span<const uint8_t> bytes);
std::optional<WelcomeMsg> ParseWelcome(std::span<const uint8_t> bytes);
std::optional<RefuseReason> ParseRefuse(std::span<const uint8_t> bytes);
std::optional<HelloMsg> ParseHello(std::span<const uint8_t> bytes);
bool ParseHelloAck(std::span<const uint8_t> bytes);
std::optional<MemberEntry> ParseIntroduce(std::span<const uint8_t> bytes);
bool ParseBeat(std::span<const uint8_t> bytes);
// The payload of a data message (4 .. kMaxDataBytes bytes), or nullopt.
std::optional<std::span<const uint8_t>> ParseData(std::span<const uint8_t> bytes);

} // namespace vv
