#pragma once
// Checks on text that comes from another peer: valid UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF) and, for names, no control characters, so names are safe to log and to show.
#include <cstddef>
#include <string_view>

namespace sa::chat {

bool IsValidUtf8(std::string_view text);

// A user id or channel name: 1..maxBytes bytes of valid UTF-8 without control characters.
bool IsValidName(std::string_view name, std::size_t maxBytes);

// Chat text: 0..maxBytes bytes of valid UTF-8 without NUL.
bool IsValidText(std::string_view text, std::size_t maxBytes);

}  // namespace sa::chat
