#pragma once
// The server secret that signs version-check tokens, kept in a file so every
// server process of one score table signs alike.

#include <stdexcept>
#include <string>

namespace vv {

class SecretFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMinSecretBytes = 32;

struct Secret {
    std::string bytes;
    bool created = false;       // this process made the file
    bool othersCanRead = false; // the file is readable beyond its owner
};

// Reads the secret (the file's bytes without trailing white space), or, when
// there is no file, makes one of 32 random bytes as hex readable by the owner
// only. Several processes starting at once on a missing file all end up with
// the one secret that got there first. Throws SecretFileError when the file is
// unusable or holds fewer than kMinSecretBytes bytes.
Secret LoadOrCreateSecret(const std::string& path);

// A random secret that lives in memory only (a database that does too).
std::string EphemeralSecret();

} // namespace vv
