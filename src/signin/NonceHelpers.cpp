/*
 * Builds a nonce by rejection: random bytes arrive 16 at a time, those below 64 index the alphabet
 * and the rest are dropped until the length is reached.
 */
#include "signin/NonceHelpers.h"

#include <array>
#include <stdexcept>

#include "platform/crypto.h"

namespace sa {

static_assert(NonceHelpers::kAlphabet.size() == 64);

std::string NonceHelpers::GenerateRandomString(const int length) {
    return GenerateRandomString(length, [](const std::span<std::uint8_t> out) { return crypto::RandomBytes(out); });
}

std::string NonceHelpers::GenerateRandomString(const int length, const ByteSource& source) {
    if (length <= 0) throw std::invalid_argument("Expected nonce to have positive length");
    std::string result;
    result.reserve(static_cast<std::size_t>(length));
    std::array<std::uint8_t, 16> draw{};
    // Byte 10 gives 'A' and 63 gives '_', while 64 is skipped. About one byte in four is kept, so
    // a 32-character nonce takes around eight draws.
    while (result.size() < static_cast<std::size_t>(length)) {
        if (!source(draw)) throw std::runtime_error("No cryptographically strong random bytes available");
        for (const std::uint8_t byte : draw) {
            if (result.size() == static_cast<std::size_t>(length)) break;
            if (byte < kAlphabet.size()) result.push_back(kAlphabet[byte]);  // bytes of 64 and above are discarded
        }
    }
    return result;
}

std::string NonceHelpers::GenerateSHA256NonceFromRawNonce(const std::string_view rawNonce) { return crypto::Sha256Hex(rawNonce); }

}  // namespace sa
