/*
 * Decides what to hand the desktop's opener for a target, then starts it. OpenerArgument accepts
 * web addresses, reads the address out of .url files through WebAddressOfShortcut, and passes
 * existing files by path. LaunchOpener spawns xdg-open on that one argument without waiting.
 * ReapOpeners later collects the finished process ids it returned.
 */
#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

// The spawned opener inherits the game's environment through this.
extern char** environ;

namespace vv {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(uint8_t(text[i])) != std::tolower(uint8_t(prefix[i]))) return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(uint8_t(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(uint8_t(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool IsWebAddress(std::string_view text) {
    text = Trim(text);
    for (std::string_view scheme : {"http://", "https://"})
        if (StartsWithNoCase(text, scheme) && text.size() > scheme.size()) return true;
    return false;
}

std::optional<std::string> WebAddressOfShortcut(std::string_view content) {
    while (!content.empty()) {
        const std::size_t end = content.find_first_of("\r\n");
        std::string_view line = Trim(content.substr(0, end));
        // A CRLF pair leaves an empty line between its two characters, which trims to nothing and
        // is skipped.
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        // The first URL= line decides the result; later lines are never looked at.
        if (!StartsWithNoCase(line, "URL=")) continue;
        std::string_view address = Trim(line.substr(4));
        // Control characters have no place in an address handed to another program.
        if (std::any_of(address.begin(), address.end(),
                        [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; }))
            return std::nullopt;
        if (!IsWebAddress(address)) return std::nullopt;
        return std::string(address);
    }
    return std::nullopt;
}

std::optional<std::string> OpenerArgument(const std::string& target) {
    if (target.empty()) return std::nullopt;
    if (IsWebAddress(target)) return std::string(Trim(target));
    if (EndsWithNoCase(target, ".url")) {
        std::ifstream in(target, std::ios::binary);
        if (!in) return std::nullopt;
        std::string content;
        // A link file is a few lines; anything longer is not one.
        content.resize(64 * 1024);
        // Only the first 64 KiB are read; gcount then shrinks the buffer to what actually arrived.
        in.read(content.data(), std::streamsize(content.size()));
        content.resize(std::size_t(in.gcount()));
        return WebAddressOfShortcut(content);
    }
    // Anything else must already exist on disk and is passed untrimmed.
    if (access(target.c_str(), F_OK) != 0) return std::nullopt;
    // A file whose name starts with '-' must not be taken for an option.
    if (target[0] == '-') return "./" + target;
    return target;
}

int LaunchOpener(const std::string& argument) {
    std::string program = "xdg-open";
    // posix_spawnp takes mutable char pointers but does not write through them. argv[0] is the
    // program name, and the list ends with a null.
    std::vector<char*> argv{program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so that it outlives the game and takes no signals meant for it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns an error number rather than setting errno; only success yields the
    // child's id.
    return rc == 0 ? int(pid) : -1;
}

void ReapOpeners(std::vector<int>& pids) {
    std::erase_if(pids, [](int pid) {
        int status = 0;
        const pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
        // With WNOHANG, a child still running gives 0 and stays in the list. A negative result,
        // such as for an id that is no longer our child, also drops it.
        return r == pid || r < 0;
    });
}

} // namespace vv
