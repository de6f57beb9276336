/*
 * Makes the identifiers and secrets for directory entries and the credentials for a TURN relay.
 * NewId and NewMember draw fresh random bytes from OpenSSL and turn them into lowercase hex.
 * Secret runs HMAC-SHA256 under the server key over a purpose prefix, the id and the member, then
 * turns it into hex. Check works that secret out again and compares it with the given one.
 * MakeTurnCredentials uses HMAC-SHA1 under the relay's shared secret and encodes the result as
 * base64. The only state is the key held in each DirectoryKeys.
 */
#include "directory_keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace vv {

namespace {

// Keeps these secrets apart from the score tokens the same server secret signs.
constexpr std::string_view kPurpose = "vodovorot-scores directory 1\n";

// Writes each byte as two lowercase digits, high nibble first, so 0xA5 becomes "a5" and the output
// is twice `size` long.
std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // A failed draw throws rather than hand out a predictable identifier.
    if (RAND_bytes(buffer.data(), int(bytes)) != 1)
        throw std::runtime_error("no random bytes for the directory");
    return Hex(buffer.data(), bytes);
}

std::vector<unsigned char> Hmac(const EVP_MD* md, const std::string& key, const std::string& message) {
    std::vector<unsigned char> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!HMAC(md, key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), out.data(), &length))
        throw std::runtime_error("HMAC failed");
    // HMAC fills at most EVP_MAX_MD_SIZE bytes; this trims the result to the digest's real length,
    // 32 for SHA-256 and 20 for SHA-1.
    out.resize(length);
    return out;
}

} // namespace

DirectoryKeys::DirectoryKeys(std::string serverSecret) : key_(std::move(serverSecret)) {}

std::string DirectoryKeys::NewId() {
    return RandomHex(8);
}

std::string DirectoryKeys::NewMember() {
    return RandomHex(4);
}

std::string DirectoryKeys::Secret(const std::string& id, const std::string& member) const {
    // The newline between id and member keeps different pairs from joining into the same message.
    // Only the first 16 of the 32 MAC bytes are kept, which gives 32 hex digits.
    const auto mac = Hmac(EVP_sha256(), key_, std::string(kPurpose) + id + "\n" + member);
    return Hex(mac.data(), 16);
}

bool DirectoryKeys::Check(const std::string& id, const std::string& member, const std::string& secret) const {
    const std::string expected = Secret(id, member);
    // The size test must come first: CRYPTO_memcmp reads `secret.size()` bytes from both strings.
    // It takes the same time whatever the bytes are.
    return secret.size() == expected.size() &&
           CRYPTO_memcmp(secret.data(), expected.data(), secret.size()) == 0;
}

TurnCredentials MakeTurnCredentials(const std::string& sharedSecret, int64_t expires,
                                    const std::string& user) {
    TurnCredentials c;
    c.username = std::to_string(expires) + ":" + user;
    const auto mac = Hmac(EVP_sha1(), sharedSecret, c.username);
    // Leaves room for 4 characters per 3 bytes, rounded up, plus the terminating NUL that
    // EVP_EncodeBlock writes. A 20-byte SHA-1 MAC gives 4*7+1 = 29, of which 28 are text.
    std::string base64(4 * ((mac.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), mac.data(), int(mac.size()));
    // Cuts off the NUL, keeping just the length EVP_EncodeBlock reports.
    base64.resize(std::size_t(length));
    c.password = std::move(base64);
    return c;
}

} // namespace vv
