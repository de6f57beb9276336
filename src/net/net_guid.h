#pragma once
// 128-bit identifiers for the application and for session instances, with the
// usual text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vv {

struct NetGuid {
    std::array<uint8_t, 16> bytes{};
    friend bool operator==(const NetGuid&, const NetGuid&) = default;
    bool IsNull() const { return *this == NetGuid{}; }
};

// Text form with braces and upper-case hex digits; the byte order is the one
// the bytes are sent in, so text and wire agree without swapping.
std::string FormatGuid(const NetGuid& guid);
// Accepts the text form with or without braces; nullopt on anything else.
std::optional<NetGuid> ParseGuid(std::string_view text);
// The bare form our service's directory carries: 32 lower-case hex digits.
std::string InstanceText(const NetGuid& guid);
// Exactly 32 hex digits of either case; nullopt on anything else.
std::optional<NetGuid> ParseInstance(std::string_view text);

} // namespace vv
