/*
 * Encodes and parses the discovery datagrams and the session messages. Discovery packets open with
 * a four-character magic and the protocol version; session messages open with one SessionMsg type
 * byte, written by Typed and checked by Expect. Each parser reads fields in the order its encoder
 * writes them, through a sticky reader. It rejects the record when any read failed or bytes are
 * left over, and also when a required field, a session port or a member id, is zero. Names are cut
 * to their limits both when written and when read.
 */
#include "net/net_packets.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_io.h"

namespace vv {

namespace {

constexpr std::string_view kQueryMagic = "VVDQ";
constexpr std::string_view kReplyMagic = "VVDR";

void PutGuid(ByteWriter& w, const NetGuid& g) {
    w.Bytes(g.bytes);
}
// A name with an 8-bit length, cut to `limit` (at most 255).
void PutName8(ByteWriter& w, std::string_view s, std::size_t limit) {
    // The name is cut before its length is written, so the length byte and the characters agree.
    s = s.substr(0, std::min(limit, s.size()));
    w.U8(uint8_t(s.size()));
    w.Chars(s);
}
void PutName16(ByteWriter& w, std::string_view s, std::size_t limit) {
    // Same as PutName8, with a 16-bit length.
    s = s.substr(0, std::min(limit, s.size()));
    w.U16(uint16_t(s.size()));
    w.Chars(s);
}

// The address goes out as its octets lie in memory: it is already in network order.
void PutIpv4(ByteWriter& w, uint32_t ipv4) {
    uint8_t octets[4];
    std::memcpy(octets, &ipv4, 4);
    w.Bytes(octets);
}

// A parser reads a whole record and tests `AtEnd()` once at the end.
using Reader = StickyByteReader;

NetGuid GetGuid(Reader& r) {
    NetGuid g;
    // The bytes start zeroed; a failed read is caught by the caller's final AtEnd test rather than
    // here.
    const auto b = r.Bytes(g.bytes.size());
    std::copy(b.begin(), b.end(), g.bytes.begin());
    return g;
}
// The whole name is consumed; only its first `limit` bytes are kept.
std::string GetName(Reader& r, std::size_t length, std::size_t limit) {
    std::string s = r.String(length);
    if (s.size() > limit) s.resize(limit);
    return s;
}

// Every session message starts with this single type byte.
ByteWriter Typed(SessionMsg type) {
    ByteWriter w;
    w.U8(uint8_t(type));
    return w;
}

// Layout: id, seq, the four address octets, port, then the name with a 16-bit length; ReadMember
// reads the fields back in this order.
void WriteMember(ByteWriter& w, const MemberEntry& m) {
    w.U32(m.id);
    w.U32(m.seq);
    PutIpv4(w, m.ipv4);
    w.U16(m.port);
    PutName16(w, m.name, kMaxPlayerNameBytes);
}

MemberEntry ReadMember(Reader& r) {
    MemberEntry e;
    e.id = r.U32();
    e.seq = r.U32();
    const auto octets = r.Bytes(4);
    // On a short read the address keeps its default and takes no partial octets.
    if (octets.size() == 4) std::memcpy(&e.ipv4, octets.data(), 4);
    e.port = r.U16();
    const std::size_t nameLength = r.U16();
    e.name = GetName(r, nameLength, kMaxPlayerNameBytes);
    return e;
}

// A reader positioned after the type byte, failed when the type is not `type`.
Reader Expect(std::span<const uint8_t> bytes, SessionMsg type) {
    Reader r(bytes);
    if (r.U8() != uint8_t(type)) r.Fail();
    return r;
}

} // namespace

// ------------------------------------------------------------ discovery

std::vector<uint8_t> EncodeDiscoveryQuery(const DiscoveryQuery& query) {
    ByteWriter w;
    w.Chars(kQueryMagic);
    w.U8(kNetProtocolVersion);
    PutGuid(w, query.app);
    w.U32(query.nonce);
    return w.Take();
}

std::optional<DiscoveryQuery> ParseDiscoveryQuery(std::span<const uint8_t> bytes) {
    // Exact size only: anything else is not one of ours, and a short query
    // must never earn a reply.
    if (bytes.size() != kDiscoveryQuerySize) return std::nullopt;
    Reader r(bytes);
    DiscoveryQuery q;
    r.Tag(kQueryMagic);
    // A query of another protocol version is rejected at once, so it never earns a reply.
    if (r.U8() != kNetProtocolVersion) return std::nullopt;
    q.app = GetGuid(r);
    q.nonce = r.U32();
    // AtEnd also fails when the magic did not match or any read ran short.
    if (!r.AtEnd()) return std::nullopt;
    return q;
}

namespace {
// The limit byte packs maxPlayers into its low 7 bits and inPlay into the top bit.
constexpr uint8_t kInPlayBit = 0x80;
constexpr uint8_t kMaxPlayersMask = 0x7F;
} // namespace

std::vector<uint8_t> EncodeDiscoveryReply(const DiscoveryReply& reply) {
    ByteWriter w;
    w.Chars(kReplyMagic);
    w.U8(kNetProtocolVersion);
    PutGuid(w, reply.app);
    w.U32(reply.nonce);
    PutGuid(w, reply.instance);
    w.U16(reply.sessionPort);
    w.U8(reply.players);
    // Example: 8 players in a session in play give 0x08 | 0x80 = 0x88.
    w.U8(uint8_t((reply.maxPlayers & kMaxPlayersMask) | (reply.inPlay ? kInPlayBit : 0)));
    PutName8(w, reply.name, kMaxSessionNameBytes);
    return w.Take();
}

std::optional<DiscoveryReply> ParseDiscoveryReply(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    DiscoveryReply d;
    r.Tag(kReplyMagic);
    if (r.U8() != kNetProtocolVersion) return std::nullopt;
    d.app = GetGuid(r);
    d.nonce = r.U32();
    d.instance = GetGuid(r);
    d.sessionPort = r.U16();
    d.players = r.U8();
    const uint8_t limit = r.U8();
    d.maxPlayers = limit & kMaxPlayersMask;
    d.inPlay = (limit & kInPlayBit) != 0;
    const std::size_t nameLength = r.U8();
    d.name = GetName(r, nameLength, kMaxSessionNameBytes);
    // Replies vary in size with the name, so AtEnd alone rules out trailing bytes; a port of 0
    // would leave nowhere to join.
    if (!r.AtEnd() || d.sessionPort == 0) return std::nullopt;
    return d;
}

// ------------------------------------------------------------ session messages

std::vector<uint8_t> EncodeJoin(const JoinMsg& msg) {
    ByteWriter w = Typed(SessionMsg::Join);
    PutGuid(w, msg.app);
    PutGuid(w, msg.instance);
    w.U32(msg.id);
    w.U16(msg.listenPort);
    PutName16(w, msg.name, kMaxPlayerNameBytes);
    return w.Take();
}

std::vector<uint8_t> EncodeWelcome(const WelcomeMsg& msg) {
    ByteWriter w = Typed(SessionMsg::Welcome);
    w.U32(msg.seq);
    w.U8(msg.maxPlayers);
    PutName8(w, msg.sessionName, kMaxSessionNameBytes);
    // At most kMaxSessionPlayers members go out, the same bound ParseWelcome accepts.
    const std::size_t count = std::min(msg.members.size(), kMaxSessionPlayers);
    w.U8(uint8_t(count));
    for (std::size_t i = 0; i < count; ++i)
        WriteMember(w, msg.members[i]);
    return w.Take();
}

std::vector<uint8_t> EncodeIntroduce(const MemberEntry& newcomer) {
    ByteWriter w = Typed(SessionMsg::Introduce);
    WriteMember(w, newcomer);
    return w.Take();
}

std::vector<uint8_t> EncodeRefuse(RefuseReason reason) {
    ByteWriter w = Typed(SessionMsg::Refuse);
    w.U8(uint8_t(reason));
    return w.Take();
}

std::vector<uint8_t> EncodeHello(const HelloMsg& msg) {
    ByteWriter w = Typed(SessionMsg::Hello);
    PutGuid(w, msg.instance);
    w.U32(msg.id);
    w.U32(msg.seq);
    w.U16(msg.listenPort);
    PutName16(w, msg.name, kMaxPlayerNameBytes);
    return w.Take();
}

std::vector<uint8_t> EncodeHelloAck() {
    return Typed(SessionMsg::HelloAck).Take();
}

std::vector<uint8_t> EncodeBeat() {
    return Typed(SessionMsg::Beat).Take();
}

std::vector<uint8_t> EncodeData(std::span<const uint8_t> payload) {
    ByteWriter w = Typed(SessionMsg::Data);
    w.Bytes(payload);
    return w.Take();
}

std::optional<SessionMsg> PeekSessionMsg(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    const uint8_t t = bytes[0];
    // Any type byte from Join to Introduce inclusive is accepted; the message itself is checked by
    // its own parser.
    if (t < uint8_t(SessionMsg::Join) || t > uint8_t(SessionMsg::Introduce)) return std::nullopt;
    return SessionMsg(t);
}

std::optional<JoinMsg> ParseJoin(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Join);
    JoinMsg m;
    m.app = GetGuid(r);
    m.instance = GetGuid(r);
    m.id = r.U32();
    m.listenPort = r.U16();
    const std::size_t nameLength = r.U16();
    m.name = GetName(r, nameLength, kMaxPlayerNameBytes);
    // A zero id is rejected, as are leftover bytes.
    if (!r.AtEnd() || m.id == 0) return std::nullopt;
    return m;
}

std::optional<WelcomeMsg> ParseWelcome(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Welcome);
    WelcomeMsg m;
    m.seq = r.U32();
    m.maxPlayers = r.U8();
    const std::size_t sessionNameLength = r.U8();
    m.sessionName = GetName(r, sessionNameLength, kMaxSessionNameBytes);
    const std::size_t count = r.U8();
    // The count is checked before any member is read, so a roster that is too long is rejected
    // without being read.
    if (!r.Ok() || count > kMaxSessionPlayers) return std::nullopt;
    // The loop stops at the first failed read, and the AtEnd test below then rejects the message.
    for (std::size_t i = 0; i < count && r.Ok(); ++i) {
        MemberEntry e = ReadMember(r);
        // A member id of 0 is not allowed in a roster, as in Join, Hello and Introduce.
        if (e.id == 0) return std::nullopt;
        m.members.push_back(std::move(e));
    }
    if (!r.AtEnd()) return std::nullopt;
    return m;
}

std::optional<MemberEntry> ParseIntroduce(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Introduce);
    MemberEntry e = ReadMember(r);
    if (!r.AtEnd() || e.id == 0) return std::nullopt;
    return e;
}

std::optional<RefuseReason> ParseRefuse(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Refuse);
    const uint8_t reason = r.U8();
    if (!r.AtEnd()) return std::nullopt;
    // The reason byte is returned as read, with no check against the named reasons.
    return RefuseReason(reason);
}

std::optional<HelloMsg> ParseHello(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Hello);
    HelloMsg m;
    m.instance = GetGuid(r);
    m.id = r.U32();
    m.seq = r.U32();
    m.listenPort = r.U16();
    const std::size_t nameLength = r.U16();
    m.name = GetName(r, nameLength, kMaxPlayerNameBytes);
    if (!r.AtEnd() || m.id == 0) return std::nullopt;
    return m;
}

bool ParseHelloAck(std::span<const uint8_t> bytes) {
    // Exactly the type byte and nothing more.
    return bytes.size() == 1 && bytes[0] == uint8_t(SessionMsg::HelloAck);
}

bool ParseBeat(std::span<const uint8_t> bytes) {
    return bytes.size() == 1 && bytes[0] == uint8_t(SessionMsg::Beat);
}

std::optional<std::span<const uint8_t>> ParseData(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes[0] != uint8_t(SessionMsg::Data)) return std::nullopt;
    // The payload is a view into `bytes` and is valid only as long as they are.
    const auto payload = bytes.subspan(1);
    // A payload shorter than 4 bytes or longer than kMaxDataBytes is rejected.
    if (payload.size() < 4 || payload.size() > kMaxDataBytes) return std::nullopt;
    return payload;
}

} // namespace vv
