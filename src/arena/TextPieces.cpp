#include "arena/TextPieces.h"

#include "net/wire/Utf8.h"

namespace sa {

namespace {
constexpr bool IsContinuation(const char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }
}  // namespace

std::optional<std::vector<std::string>> TextPieces::Split(const std::string_view text, const std::size_t maxBytes,
                                                          const std::size_t maxPieces) {
    if (maxBytes < 4 || !wire::IsValidUtf8(text)) return std::nullopt;
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + maxBytes);
        // Never inside a character: back up to the lead byte of the one that would straddle the cut.
        while (end < text.size() && end > at && IsContinuation(text[end])) --end;
        if (pieces.size() == maxPieces) return std::nullopt;
        pieces.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

}  // namespace sa
