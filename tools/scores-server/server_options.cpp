/*
 * Turns command-line arguments and configuration-file text into ScoreServerOptions. Both paths
 * pass each name and value through ApplySetting, which checks the value and either writes the
 * matching field or returns a message naming the long option. ParseServerArguments walks the
 * arguments in order, applies a --config file where it stands, stops at the first error, and ends
 * with checks that involve more than one setting.
 */
#include "server_options.h"

#include <fstream>
#include <sstream>

#include "rate_limit.h"
#include "score_store.h"

namespace vv {

namespace {

// Splits at the last colon, so "[::1]:8631" gives host "::1" and port 8631. An empty host is
// refused, as is a port that is empty, longer than five digits, not all digits, or above 65535.
// Port 0 passes.
bool ParseListen(std::string spec, std::string& host, int& port) {
    const std::size_t colon = spec.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = spec.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string digits = spec.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port <= 65535;
}

// At most nine digits keeps stoi within int, and because no sign is allowed, negative numbers
// never parse. out is left alone on failure.
bool ParseCount(const std::string& text, int max, int& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(text);
    if (n > max) return false;
    out = n;
    return true;
}

// "config" is not listed, so a configuration file cannot name another one; only the command line
// handles it.
bool TakesValue(std::string_view name) {
    for (std::string_view known :
         {"listen", "db", "secret-file", "limit-version", "limit-submit", "limit-page", "limit-directory",
          "limit-list", "session-ttl", "directory-rows", "directory-per-address", "directory-max", "turn-ttl",
          "turn-secret-file", "turn-uri", "trust-proxy", "key", "top"})
        if (name == known) return true;
    return false;
}

// One setting by its long option's name without the dashes. Empty when good,
// else what the value should have been.
std::string ApplySetting(const std::string& name, const std::string& value, ScoreServerOptions& options) {
    const std::string option = "--" + name;
    if (name == "listen") {
        if (!ParseListen(value, options.host, options.port)) return option + " wants ADDR:PORT";
    } else if (name == "db") {
        if (value.empty()) return option + " wants a file path or a postgresql:// URL";
        options.db = value;
    } else if (name == "secret-file") {
        if (value.empty()) return option + " wants a file path";
        options.secretFile = value;
    } else if (name == "limit-version" || name == "limit-submit" || name == "limit-page") {
        int limit = 0;
        if (!ParseCount(value, 1000000, limit)) return option + " wants a number from 0 to 1000000";
        (name == "limit-version"  ? options.versionChecksPerMinute
         : name == "limit-submit" ? options.submissionsPerMinute
                                  : options.pagesPerMinute) = limit;
    } else if (name == "limit-directory" || name == "limit-list") {
        int limit = 0;
        if (!ParseCount(value, 1000000, limit)) return option + " wants a number from 0 to 1000000";
        (name == "limit-directory" ? options.directory.changesPerMinute : options.directory.listsPerMinute) =
            limit;
    } else if (name == "session-ttl" || name == "directory-rows" || name == "directory-per-address" ||
               name == "directory-max" || name == "turn-ttl") {
        // Each numeric directory setting carries its own bounds, and "directory-per-address" is
        // the remaining case. Example: session-ttl = 2 parses because 2 <= 3600, but it falls
        // below 3 and is refused with "from 3 to 3600".
        struct Range {
            int min, max;
            int* out;
        } r = name == "session-ttl"      ? Range{3, 3600, &options.directory.sessionTtl}
              : name == "directory-rows" ? Range{1, 10000, &options.directory.rows}
              : name == "directory-max"  ? Range{1, 1000000, &options.directory.maxSessions}
              : name == "turn-ttl"       ? Range{60, 86400, &options.directory.turnTtl}
                                         : Range{1, 10000, &options.directory.perAddress};
        int n = 0;
        if (!ParseCount(value, r.max, n) || n < r.min)
            return option + " wants a number from " + std::to_string(r.min) + " to " + std::to_string(r.max);
        *r.out = n;
    } else if (name == "turn-secret-file") {
        if (value.empty()) return option + " wants a file path";
        options.turnSecretFile = value;
    } else if (name == "turn-uri") {
        // A value must start with one of the three schemes and hold no white space. Each good
        // occurrence appends, so the option may repeat.
        if (!(value.rfind("turn:", 0) == 0 || value.rfind("turns:", 0) == 0 ||
              value.rfind("stun:", 0) == 0) ||
            value.find_first_of(" \t\r\n") != std::string::npos)
            return option + " wants a turn:, turns: or stun: URI";
        options.directory.turnUris.push_back(value);
    } else if (name == "trust-proxy") {
        // The address is stored in NormalAddress's form, and an empty result marks a value that is
        // not an address.
        if (NormalAddress(value).empty()) return option + " wants an IP address";
        options.trustedProxies.push_back(NormalAddress(value));
    } else if (name == "key") {
        if (value.size() != 1 || value[0] < 'A' || value[0] > 'Z')
            return option + " wants one capital letter";
        options.key = value[0];
    } else if (name == "top") {
        if (!ParseCount(value, 10000, options.top) || options.top < 1)
            return option + " wants a number from 1 to 10000";
    }
    return {};
}

// Carriage returns are trimmed too, so files with CRLF line ends read like LF ones.
std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// Binary mode keeps the bytes as they are. Nothing is returned when the file cannot be opened or a
// read fails.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

std::string ApplyServerConfig(std::string_view text, const std::string& name, ScoreServerOptions& options) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Every line counts, blank and comment lines included, so the number in a message is the
        // file's own line number.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return where + "a setting is \"name = value\"";
        const std::string key = Trim(std::string_view(line).substr(0, equals));
        if (!TakesValue(key)) return where + "unknown setting " + key;
        if (std::string error = ApplySetting(key, Trim(std::string_view(line).substr(equals + 1)), options);
            !error.empty())
            return where + error;
    }
    return {};
}

ServerArguments ParseServerArguments(const std::vector<std::string>& args, ScoreServerOptions defaults,
                                     const ReadTextFile& read) {
    ServerArguments out;
    out.options = std::move(defaults);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return out;
        }
        // An argument without a leading "--" yields an empty name, which the next check refuses as
        // an unknown option.
        const std::string name = arg.rfind("--", 0) == 0 ? arg.substr(2) : std::string();
        if (name != "config" && !TakesValue(name)) {
            out.error = "unknown option " + arg;
            return out;
        }
        // The next argument is always taken as the value, even one that starts with "--". At the
        // end of the list the value is empty, and ApplySetting judges that.
        const std::string value = i + 1 < args.size() ? args[++i] : std::string();
        if (name == "config") {
            // An empty path is refused without calling read.
            const std::optional<std::string> text = value.empty() ? std::nullopt : read(value);
            out.error =
                !text ? "--config wants a readable file" : ApplyServerConfig(*text, value, out.options);
        } else {
            out.error = ApplySetting(name, value, out.options);
        }
        if (!out.error.empty()) return out;
    }
    // These are checked once all options are in, since either setting may come first. Only the
    // first failing check is reported.
    if (!out.options.directory.turnUris.empty() && out.options.turnSecretFile.empty())
        out.error = "--turn-uri wants --turn-secret-file, the secret the relay shares";
    else if (IsPostgresUrl(out.options.db) && out.options.secretFile.empty())
        out.error = "--db postgresql://... wants --secret-file, one file every server process shares";
    return out;
}

} // namespace vv
