#pragma once
// Text longer than one string argument carries, sent as several pieces and put back together on the
// other side. Pieces are cut only between code points, so every piece is valid UTF-8 on its own and
// no reader refuses it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sa::wire {

// More pieces than this is more than any one snapshot should send at once.
inline constexpr std::size_t kMaxLongTextPieces = 64;

// Cuts `text` into pieces of at most `maxBytes` bytes each (at least one piece, empty for empty
// text). Nothing (with a logged error) when the text is not valid UTF-8, when `maxBytes` cannot hold
// a 4-byte code point, or when it would take more than kMaxLongTextPieces pieces.
std::optional<std::vector<std::string>> SplitLongText(std::string_view text, std::size_t maxBytes);

// Puts the pieces back together; nothing (with a logged error) when a piece is not valid UTF-8 or
// there are more pieces than a sender may send.
std::optional<std::string> JoinLongText(const std::vector<std::string>& pieces);

}  // namespace sa::wire
