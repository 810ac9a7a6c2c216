#pragma once
// UTF-8 validation for every string that comes off the wire.
#include <string_view>

namespace sa::wire {

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace sa::wire
