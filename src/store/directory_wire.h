#pragma once
// How the session directory of our online service and its clients talk:
// requests are HTML forms (POST bodies, percent-encoded), replies are a first
// line "OK" and then one record a line, its fields separated by tabs. Names
// are percent-encoded wherever they travel, so any code page and any byte
// survive and no name can split a line or a field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vv {

// The directory's paths under the service's base address.
inline constexpr const char* kDirectoryListPath = "/directory/sessions";
inline constexpr const char* kDirectoryAnnouncePath = "/directory/announce";
inline constexpr const char* kDirectoryRefreshPath = "/directory/refresh";
inline constexpr const char* kDirectoryWithdrawPath = "/directory/withdraw";
inline constexpr const char* kDirectoryJoinPath = "/directory/join";
inline constexpr const char* kDirectoryPeersPath = "/directory/peers";
inline constexpr const char* kDirectoryRelayPath = "/directory/relay";

// The member name the host speaks as; joiners get numbers the service picks.
inline constexpr const char* kHostMember = "host";

// Every byte but letters, digits and "-._~" as %XX.
std::string PercentEncode(std::string_view bytes);
// "+" is a space; nothing for a "%" without two hexadecimal digits.
std::optional<std::string> PercentDecode(std::string_view text);

using Form = std::vector<std::pair<std::string, std::string>>;
std::string FormBody(const Form& form);
// Nothing for a body with a broken escape.
std::optional<Form> ParseForm(std::string_view body);
// The first value of `key`, or nothing.
std::optional<std::string> FormValue(const Form& form, std::string_view key);

// One public row of the directory: what a player sees, and where the host was
// last seen from (the address the service saw, and the ports the host gave).
struct DirectorySession {
    std::string id;
    std::string name; // as the host gave it, any bytes
    int players = 0;
    int maxPlayers = 0;
    bool playing = false;
    std::string address;
    uint16_t port = 0;
    uint16_t discoveryPort = 0;
    std::string instance; // 32 hexadecimal digits, or empty

    bool operator==(const DirectorySession&) const = default;
};

std::string SessionLine(const DirectorySession& s);

// The records of an "OK" reply, each split into its fields; nothing when the
// reply is not "OK".
std::optional<std::vector<std::vector<std::string>>> ParseDirectoryReply(std::string_view body);
// The fields of a "session" record; nothing when any is malformed.
std::optional<DirectorySession> ParseSessionRecord(const std::vector<std::string>& fields);

} // namespace vv
