#include "net/chat/ChatText.h"

#include <cstdint>

namespace sa::chat {

namespace {

// Length of the sequence a lead byte starts, or 0 when it cannot start one.
int SequenceLength(const std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsContinuation(const std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The allowed range of the second byte, which is where overlongs, surrogates and values above
// U+10FFFF show up.
bool SecondByteAllowed(const std::uint8_t lead, const std::uint8_t second) {
    switch (lead) {
        case 0xE0: return second >= 0xA0 && second <= 0xBF;
        case 0xED: return second >= 0x80 && second <= 0x9F;
        case 0xF0: return second >= 0x90 && second <= 0xBF;
        case 0xF4: return second >= 0x80 && second <= 0x8F;
        default: return IsContinuation(second);
    }
}

bool IsControl(const char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// Walks the text and calls visit(codePoint) for each; false on the first malformed sequence.
template <typename Visit>
bool ForEachCodePoint(const std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = SequenceLength(bytes[i]);
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
        char32_t c = length == 1 ? bytes[i] : bytes[i] & (0x7F >> length);
        if (length > 1 && !SecondByteAllowed(bytes[i], bytes[i + 1])) return false;
        for (int k = 1; k < length; ++k) {
            if (!IsContinuation(bytes[i + k])) return false;
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        if (!visit(c)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

bool IsValidUtf8(const std::string_view text) {
    return ForEachCodePoint(text, [](char32_t) { return true; });
}

bool IsValidName(const std::string_view name, const std::size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes) return false;
    return ForEachCodePoint(name, [](const char32_t c) { return !IsControl(c); });
}

bool IsValidText(const std::string_view text, const std::size_t maxBytes) {
    if (text.size() > maxBytes) return false;
    return ForEachCodePoint(text, [](const char32_t c) { return c != 0; });
}

}  // namespace sa::chat
