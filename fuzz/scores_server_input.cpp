// Feeds arbitrary bytes to what the score server reads from clients before
// any store is touched: the token of a submission, and the X-Forwarded-For
// header a proxy passes on. Neither may crash it, and the address a request
// is counted under is always a clean one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "rate_limit.h"
#include "score_token.h"

namespace vv::fuzz {

inline void ScoresServerInputOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const TokenSigner signer(std::string(40, 'k'));
    if (signer.Verify(input, 1'800'000'000, 3600) && input.size() != TokenSigner::kTokenLength) std::abort();
    const std::vector<std::string> proxies{"127.0.0.1"};
    const std::string address = ClientAddress("127.0.0.1", input, proxies);
    const bool network = address.size() > 3 && address.compare(address.size() - 3, 3, "/64") == 0;
    const std::string bare = network ? address.substr(0, address.size() - 3) : address;
    if (NormalAddress(bare) != bare) std::abort();
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::ScoresServerInputOneInput(data, size);
    return 0;
}
#endif
