// The discovery datagrams on arbitrary bytes: a query earns a reply only when
// it is exactly well formed, and a reply never yields a name over its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/net_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (auto query = vv::ParseDiscoveryQuery(bytes)) {
        if (size != vv::kDiscoveryQuerySize) std::abort();
        if (vv::EncodeDiscoveryQuery(*query) != std::vector<uint8_t>(data, data + size)) std::abort();
    }
    if (auto reply = vv::ParseDiscoveryReply(bytes)) {
        if (reply->name.size() > vv::kMaxSessionNameBytes || reply->sessionPort == 0) std::abort();
        auto again = vv::ParseDiscoveryReply(vv::EncodeDiscoveryReply(*reply));
        if (!again || again->instance != reply->instance || again->name != reply->name) std::abort();
    }
    return 0;
}
