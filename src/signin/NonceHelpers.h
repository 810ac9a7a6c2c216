#pragma once
// The nonce helpers of a nonce-bound sign-in request: a random string over a 64-character alphabet
// drawn from a strong random source, and its SHA-256 as lowercase hex.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace sa {

class NonceHelpers {
public:
    // 0-9, A-Z without W, a-z, then "-", "." and "_".
    static constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
    // Fills its span with random bytes; false when no random bytes could be had.
    using ByteSource = std::function<bool(std::span<std::uint8_t>)>;

    // Throws std::invalid_argument "Expected nonce to have positive length" for length <= 0, and
    // std::runtime_error when the random source fails (never a weaker fallback).
    static std::string GenerateRandomString(int length);
    static std::string GenerateRandomString(int length, const ByteSource& source);
    static std::string GenerateSHA256NonceFromRawNonce(std::string_view rawNonce);
};

}  // namespace sa
