#pragma once
// Version-check tokens that cost nothing to issue: the issue time and a random
// nonce, signed with the server's secret. Any server process holding the same
// secret can check a token another one issued; only spending one needs the store.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vv {

// Seconds a token may appear to come from the future: processes behind one
// proxy may run on machines whose clocks differ a little.
inline constexpr int64_t kTokenClockSkew = 60;

class TokenSigner {
  public:
    static constexpr std::size_t kNonceBytes = 6;
    // 32 letters of the record alphabet: within the 16 to 32 letters and
    // digits a record's token field holds.
    static constexpr std::size_t kTokenLength = 32;

    explicit TokenSigner(std::string secret);

    // A fresh token with a nonce from the system's secure generator.
    std::string Issue(int64_t now) const;
    std::string Issue(int64_t now, const std::array<uint8_t, kNonceBytes>& nonce) const;

    // The issue time when the token is one of ours, unaltered, issued at most
    // `lifetime` seconds ago and not from further ahead than the clock skew.
    std::optional<int64_t> Verify(std::string_view token, int64_t now, int64_t lifetime) const;

  private:
    std::string secret_;
};

} // namespace vv
