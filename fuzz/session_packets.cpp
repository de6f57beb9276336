// Every session message parser on arbitrary bytes: none may read outside the
// buffer, and whatever parses must encode back to a message that parses alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/net_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    vv::PeekSessionMsg(bytes);
    vv::ParseRefuse(bytes);
    vv::ParseHelloAck(bytes);
    vv::ParseBeat(bytes);
    vv::ParseData(bytes);
    if (auto join = vv::ParseJoin(bytes)) {
        auto again = vv::ParseJoin(vv::EncodeJoin(*join));
        if (!again || again->name != join->name || again->id != join->id) std::abort();
    }
    if (auto welcome = vv::ParseWelcome(bytes)) {
        auto again = vv::ParseWelcome(vv::EncodeWelcome(*welcome));
        if (!again || again->members.size() != welcome->members.size()) std::abort();
    }
    if (auto hello = vv::ParseHello(bytes)) {
        auto again = vv::ParseHello(vv::EncodeHello(*hello));
        if (!again || again->seq != hello->seq || again->name != hello->name) std::abort();
    }
    if (auto newcomer = vv::ParseIntroduce(bytes)) {
        auto again = vv::ParseIntroduce(vv::EncodeIntroduce(*newcomer));
        if (!again || again->seq != newcomer->seq || again->name != newcomer->name) std::abort();
    }
    return 0;
}
