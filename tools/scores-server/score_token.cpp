/*
 * Issues and checks 20-byte tokens made of a big-endian 32-bit issue time, a random nonce and the
 * leading bytes of an HMAC-SHA256 over those two, all passed through EncodeRecord. Issue lays out
 * the time and nonce, signs them and appends the shortened signature. Verify decodes the token,
 * recomputes the signature over the same ten bytes, and only then reads the time back. Nothing is
 * stored, so the secret alone ties an issued token to its check.
 */
#include "score_token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "store/score_record.h"

namespace vv {

namespace {

constexpr std::size_t kTimeBytes = 4;
// 4 time bytes plus 6 nonce bytes make the 10 bytes the signature covers, which leaves 10 bytes
// for the signature itself.
constexpr std::size_t kSignedBytes = kTimeBytes + TokenSigner::kNonceBytes;
// 20 bytes make exactly 32 letters, so every token has one spelling only.
constexpr std::size_t kMacBytes = 20 - kSignedBytes;
// Keeps these signatures apart from anything else the same secret might ever sign.
constexpr std::string_view kPurpose = "vodovorot-scores token 1\n";

// Signs kPurpose followed by the data. The full 32-byte result comes back, and callers keep only
// its first kMacBytes.
std::array<uint8_t, 32> Mac(const std::string& secret, const uint8_t* data, std::size_t size) {
    std::string message(kPurpose);
    message.append(reinterpret_cast<const char*>(data), size);
    std::array<uint8_t, 32> out{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), secret.data(), int(secret.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(), &length) ||
        length != out.size())
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

} // namespace

TokenSigner::TokenSigner(std::string secret) : secret_(std::move(secret)) {}

std::string TokenSigner::Issue(int64_t now) const {
    std::array<uint8_t, kNonceBytes> nonce{};
    if (RAND_bytes(nonce.data(), int(nonce.size())) != 1)
        throw std::runtime_error("no random bytes for a token");
    return Issue(now, nonce);
}

std::string TokenSigner::Issue(int64_t now, const std::array<uint8_t, kNonceBytes>& nonce) const {
    std::array<uint8_t, kSignedBytes + kMacBytes> bytes{};
    // Only the low 32 bits of the time are kept, most significant byte first.
    const auto issued = static_cast<uint32_t>(now);
    for (std::size_t i = 0; i < kTimeBytes; ++i)
        bytes[i] = static_cast<uint8_t>(issued >> (8 * (kTimeBytes - 1 - i)));
    std::copy(nonce.begin(), nonce.end(), bytes.begin() + kTimeBytes);
    const auto mac = Mac(secret_, bytes.data(), kSignedBytes);
    std::copy(mac.begin(), mac.begin() + kMacBytes, bytes.begin() + kSignedBytes);
    return EncodeRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<int64_t> TokenSigner::Verify(std::string_view token, int64_t now, int64_t lifetime) const {
    if (token.size() != kTokenLength) return std::nullopt;
    const std::optional<std::string> decoded = DecodeRecord(token);
    if (!decoded || decoded->size() != kSignedBytes + kMacBytes) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(decoded->data());
    const auto mac = Mac(secret_, bytes, kSignedBytes);
    // A constant-time comparison: the time taken does not depend on how many leading bytes match.
    if (CRYPTO_memcmp(mac.data(), bytes + kSignedBytes, kMacBytes) != 0) return std::nullopt;
    uint32_t issued32 = 0;
    for (std::size_t i = 0; i < kTimeBytes; ++i)
        issued32 = (issued32 << 8) | bytes[i];
    // The time field wraps in 2106; read it as the moment nearest to now.
    int64_t issued = (now & ~int64_t(0xFFFFFFFF)) | issued32;
    // Example: now = 2^32 + 100 and issued32 = 2^32 - 256 first give issued = 2^33 - 256, which is
    // more than 2^31 ahead of now, so one 2^32 step back yields 2^32 - 256, 356 seconds before
    // now.
    if (issued - now > (int64_t(1) << 31)) issued -= int64_t(1) << 32;
    if (now - issued > (int64_t(1) << 31)) issued += int64_t(1) << 32;
    if (issued > now + kTokenClockSkew || now - issued > lifetime) return std::nullopt;
    return issued;
}

} // namespace vv
