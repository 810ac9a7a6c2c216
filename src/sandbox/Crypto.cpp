/*
 * Provides SHA-256 digests and random bytes through OpenSSL, keeping no state between calls.
 */
#include "platform/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace sa::crypto {

std::array<std::uint8_t, 32> Sha256(const std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

std::string Sha256Hex(const std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto digest = Sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    std::string out;
    out.reserve(64);
    for (const std::uint8_t b : digest) {
        // The high half goes first, so byte 0xAF becomes "af" and 32 bytes fill the 64 reserved
        // characters.
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0f]);
    }
    return out;
}

// On false the buffer must not be used as random data.
bool RandomBytes(const std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace sa::crypto
