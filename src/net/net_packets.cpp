#include "net/net_packets.h"

#include <algorithm>
#include <cstring>

namespace vv {

namespace {

constexpr uint8_t kQueryMagic[4] = {'V', 'V', 'D', 'Q'};
constexpr uint8_t kReplyMagic[4] = {'V', 'V', 'D', 'R'};

class Writer {
  public:
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void Guid(const NetGuid& g) { Bytes(g.bytes.data(), g.bytes.size()); }
    // A name with an 8-bit length, cut to `limit` (at most 255).
    void Name8(std::string_view s, std::size_t limit) {
        s = s.substr(0, std::min(limit, s.size()));
        U8(uint8_t(s.size()));
        Bytes(s.data(), s.size());
    }
    void Name16(std::string_view s, std::size_t limit) {
        s = s.substr(0, std::min(limit, s.size()));
        U16(uint16_t(s.size()));
        Bytes(s.data(), s.size());
    }
    std::vector<uint8_t> Take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
};

// Every read checks what is left; once a read fails the reader stays failed,
// so a parser can read a whole record and test `Ok()` once at the end.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && pos_ == bytes_.size(); }
    std::size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

    uint8_t U8() {
        if (!Need(1)) return 0;
        return bytes_[pos_++];
    }
    uint16_t U16() {
        const uint16_t lo = U8();
        return uint16_t(lo | (U8() << 8));
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | (uint32_t(U16()) << 16);
    }
    NetGuid Guid() {
        NetGuid g;
        if (Need(g.bytes.size())) {
            std::memcpy(g.bytes.data(), bytes_.data() + pos_, g.bytes.size());
            pos_ += g.bytes.size();
        }
        return g;
    }
    bool Magic(const uint8_t (&magic)[4]) {
        if (!Need(4)) return false;
        const bool same = std::memcmp(bytes_.data() + pos_, magic, 4) == 0;
        pos_ += 4;
        if (!same) ok_ = false;
        return same;
    }
    // The whole name is consumed; only its first `limit` bytes are kept.
    std::string Name(std::size_t length, std::size_t limit) {
        if (!Need(length)) return {};
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), std::min(length, limit));
        pos_ += length;
        return s;
    }

  private:
    bool Need(std::size_t n) {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

Writer Typed(SessionMsg type) {
    Writer w;
    w.U8(uint8_t(type));
    return w;
}

void WriteMember(Writer& w, const MemberEntry& m) {
    w.U32(m.id);
    w.U32(m.seq);
    w.Bytes(&m.ipv4, 4);
    w.U16(m.port);
    w.Name16(m.name, kMaxPlayerNameBytes);
}

MemberEntry ReadMember(Reader& r) {
    MemberEntry e;
    e.id = r.U32();
    e.seq = r.U32();
    const uint32_t a = r.U8(), b = r.U8(), c = r.U8(), d = r.U8();
    const uint8_t octets[4] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    std::memcpy(&e.ipv4, octets, 4);
    e.port = r.U16();
    const std::size_t nameLength = r.U16();
    e.name = r.Name(nameLength, kMaxPlayerNameBytes);
    return e;
}

// A reader positioned after the type byte, failed when the type is not `type`.
Reader Expect(std::span<const uint8_t> bytes, SessionMsg type) {
    Reader r(bytes);
    if (r.U8() != uint8_t(type)) return Reader({});
    return r;
}

} // namespace

// ------------------------------------------------------------ discovery

std::vector<uint8_t> EncodeDiscoveryQuery(const DiscoveryQuery& query) {
    Writer w;
    w.Bytes(kQueryMagic, 4);
    w.U8(kNetProtocolVersion);
    w.Guid(query.app);
    w.U32(query.nonce);
    return w.Take();
}

std::optional<DiscoveryQuery> ParseDiscoveryQuery(std::span<const uint8_t> bytes) {
    // Exact size only: anything else is not one of ours, and a short query
    // must never earn a reply.
    if (bytes.size() != kDiscoveryQuerySize) return std::nullopt;
    Reader r(bytes);
    DiscoveryQuery q;
    r.Magic(kQueryMagic);
    if (r.U8() != kNetProtocolVersion) return std::nullopt;
    q.app = r.Guid();
    q.nonce = r.U32();
    if (!r.AtEnd()) return std::nullopt;
    return q;
}

std::vector<uint8_t> EncodeDiscoveryReply(const DiscoveryReply& reply) {
    Writer w;
    w.Bytes(kReplyMagic, 4);
    w.U8(kNetProtocolVersion);
    w.Guid(reply.app);
    w.U32(reply.nonce);
    w.Guid(reply.instance);
    w.U16(reply.sessionPort);
    w.U8(reply.players);
    w.U8(reply.maxPlayers);
    w.Name8(reply.name, kMaxSessionNameBytes);
    return w.Take();
}

std::optional<DiscoveryReply> ParseDiscoveryReply(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    DiscoveryReply d;
    r.Magic(kReplyMagic);
    if (r.U8() != kNetProtocolVersion) return std::nullopt;
    d.app = r.Guid();
    d.nonce = r.U32();
    d.instance = r.Guid();
    d.sessionPort = r.U16();
    d.players = r.U8();
    d.maxPlayers = r.U8();
    const std::size_t nameLength = r.U8();
    d.name = r.Name(nameLength, kMaxSessionNameBytes);
    if (!r.AtEnd() || d.sessionPort == 0) return std::nullopt;
    return d;
}

// ------------------------------------------------------------ session messages

std::vector<uint8_t> EncodeJoin(const JoinMsg& msg) {
    Writer w = Typed(SessionMsg::Join);
    w.Guid(msg.app);
    w.Guid(msg.instance);
    w.U32(msg.id);
    w.U16(msg.listenPort);
    w.Name16(msg.name, kMaxPlayerNameBytes);
    return w.Take();
}

std::vector<uint8_t> EncodeWelcome(const WelcomeMsg& msg) {
    Writer w = Typed(SessionMsg::Welcome);
    w.U32(msg.seq);
    w.U8(msg.maxPlayers);
    w.Name8(msg.sessionName, kMaxSessionNameBytes);
    const std::size_t count = std::min(msg.members.size(), kMaxSessionPlayers);
    w.U8(uint8_t(count));
    for (std::size_t i = 0; i < count; ++i)
        WriteMember(w, msg.members[i]);
    return w.Take();
}

std::vector<uint8_t> EncodeIntroduce(const MemberEntry& newcomer) {
    Writer w = Typed(SessionMsg::Introduce);
    WriteMember(w, newcomer);
    return w.Take();
}

std::vector<uint8_t> EncodeRefuse(RefuseReason reason) {
    Writer w = Typed(SessionMsg::Refuse);
    w.U8(uint8_t(reason));
    return w.Take();
}

std::vector<uint8_t> EncodeHello(const HelloMsg& msg) {
    Writer w = Typed(SessionMsg::Hello);
    w.Guid(msg.instance);
    w.U32(msg.id);
    w.U32(msg.seq);
    w.U16(msg.listenPort);
    w.Name16(msg.name, kMaxPlayerNameBytes);
    return w.Take();
}

std::vector<uint8_t> EncodeHelloAck() {
    return Typed(SessionMsg::HelloAck).Take();
}

std::vector<uint8_t> EncodeBeat() {
    return Typed(SessionMsg::Beat).Take();
}

std::vector<uint8_t> EncodeData(std::span<const uint8_t> payload) {
    Writer w = Typed(SessionMsg::Data);
    w.Bytes(payload.data(), payload.size());
    return w.Take();
}

std::optional<SessionMsg> PeekSessionMsg(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    const uint8_t t = bytes[0];
    if (t < uint8_t(SessionMsg::Join) || t > uint8_t(SessionMsg::Introduce)) return std::nullopt;
    return SessionMsg(t);
}

std::optional<JoinMsg> ParseJoin(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Join);
    JoinMsg m;
    m.app = r.Guid();
    m.instance = r.Guid();
    m.id = r.U32();
    m.listenPort = r.U16();
    const std::size_t nameLength = r.U16();
    m.name = r.Name(nameLength, kMaxPlayerNameBytes);
    if (!r.AtEnd() || m.id == 0) return std::nullopt;
    return m;
}

std::optional<WelcomeMsg> ParseWelcome(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Welcome);
    WelcomeMsg m;
    m.seq = r.U32();
    m.maxPlayers = r.U8();
    const std::size_t sessionNameLength = r.U8();
    m.sessionName = r.Name(sessionNameLength, kMaxSessionNameBytes);
    const std::size_t count = r.U8();
    if (!r.Ok() || count > kMaxSessionPlayers) return std::nullopt;
    for (std::size_t i = 0; i < count && r.Ok(); ++i) {
        MemberEntry e = ReadMember(r);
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
    return RefuseReason(reason);
}

std::optional<HelloMsg> ParseHello(std::span<const uint8_t> bytes) {
    Reader r = Expect(bytes, SessionMsg::Hello);
    HelloMsg m;
    m.instance = r.Guid();
    m.id = r.U32();
    m.seq = r.U32();
    m.listenPort = r.U16();
    const std::size_t nameLength = r.U16();
    m.name = r.Name(nameLength, kMaxPlayerNameBytes);
    if (!r.AtEnd() || m.id == 0) return std::nullopt;
    return m;
}

bool ParseHelloAck(std::span<const uint8_t> bytes) {
    return bytes.size() == 1 && bytes[0] == uint8_t(SessionMsg::HelloAck);
}

bool ParseBeat(std::span<const uint8_t> bytes) {
    return bytes.size() == 1 && bytes[0] == uint8_t(SessionMsg::Beat);
}

std::optional<std::span<const uint8_t>> ParseData(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes[0] != uint8_t(SessionMsg::Data)) return std::nullopt;
    const auto payload = bytes.subspan(1);
    if (payload.size() < 4 || payload.size() > kMaxDataBytes) return std::nullopt;
    return payload;
}

} // namespace vv
