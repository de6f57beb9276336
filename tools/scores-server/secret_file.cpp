/*
 * Loads the token secret from a file, creating the file first when it is missing, and makes
 * secrets that live in memory only. Creation writes 32 random bytes as 64 hex digits into a
 * private temporary file, syncs it, then hard-links it under the final name. LoadOrCreateSecret
 * then reopens the path and reads whichever file got there. Failures throw SecretFileError
 * carrying errno's text.
 */
#include "secret_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace vv {

namespace {

// Two lowercase digits per byte, high nibble first, so 32 bytes give 64 characters.
std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

// Reads errno at the moment it is called, which is why callers save errno across close and unlink
// and put it back before calling.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw SecretFileError(what + " secret file " + path + ": " + std::strerror(errno));
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried. A write of zero bytes counts as failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// The whole file appears under its name at once or not at all, and an existing
// file is never replaced: a process that loses the race reads the winner's.
bool CreateOnce(const std::string& path) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data()); // mode 0600
    if (fd < 0) Fail("cannot create", path);
    unsigned char raw[kMinSecretBytes];
    const bool written =
        RAND_bytes(raw, sizeof raw) == 1 && WriteAll(fd, Hex(raw, sizeof raw) + "\n") && fsync(fd) == 0;
    const int writeErrno = errno;
    close(fd);
    if (!written) {
        unlink(temp.c_str());
        errno = writeErrno;
        Fail("cannot write", path);
    }
    // link refuses a name that already exists, so losing the race returns false instead of
    // replacing the other file. The temporary name is removed either way.
    const bool linked = link(temp.c_str(), path.c_str()) == 0;
    const int linkErrno = errno;
    unlink(temp.c_str());
    if (!linked && linkErrno != EEXIST) {
        errno = linkErrno;
        Fail("cannot create", path);
    }
    return linked;
}

} // namespace

Secret LoadOrCreateSecret(const std::string& path) {
    Secret secret;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file leads to creation. Any other open error falls through to Fail.
    if (fd < 0 && errno == ENOENT) {
        secret.created = CreateOnce(path);
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) Fail("cannot read", path);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        throw SecretFileError("secret file " + path + " is not a plain file");
    }
    secret.othersCanRead = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) secret.bytes.append(buf, std::size_t(n));
    const int readErrno = errno;
    close(fd);
    if (n < 0) {
        errno = readErrno;
        Fail("cannot read", path);
    }
    // Trailing spaces, tabs and line ends are dropped, so the created file's newline is not part
    // of the secret.
    while (!secret.bytes.empty() &&
           std::string_view(" \t\r\n").find(secret.bytes.back()) != std::string_view::npos)
        secret.bytes.pop_back();
    if (secret.bytes.size() < kMinSecretBytes)
        throw SecretFileError("secret file " + path + " holds " + std::to_string(secret.bytes.size()) +
                              " bytes; it needs at least " + std::to_string(kMinSecretBytes));
    return secret;
}

std::string EphemeralSecret() {
    unsigned char raw[kMinSecretBytes];
    if (RAND_bytes(raw, sizeof raw) != 1) throw SecretFileError("no random bytes for a secret");
    return Hex(raw, sizeof raw);
}

} // namespace vv
