#pragma once
// The language library's cryptography the sign-in needs: SHA-256 and a cryptographically strong
// random byte source (both on OpenSSL).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sa::crypto {

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);
// SHA-256 of the text's bytes as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);
// Fills `out` from the system's strong random source; false (out unspecified) when it cannot.
bool RandomBytes(std::span<std::uint8_t> out);

}  // namespace sa::crypto
