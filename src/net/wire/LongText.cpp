/*
 * Splits a text into bounded pieces and joins such pieces again, both under the same limit on
 * their number. SplitLongText validates the whole text first, and CutAt then cuts only between
 * code points, so each piece passes the check JoinLongText makes on it. A failure is logged and
 * gives nullopt, not a partial text.
 */
#include "net/wire/LongText.h"

#include "core/Log.h"
#include "net/wire/Utf8.h"

namespace sa::wire {
namespace {

constexpr std::size_t kLongestCodePoint = 4;

bool IsContinuation(const char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of `rest` of at most `maxBytes` bytes that ends between two code points.
std::size_t CutAt(std::string_view rest, std::size_t maxBytes) {
    if (rest.size() <= maxBytes) return rest.size();
    // rest[cut] is the first byte left out, so the cut backs up while that byte continues a
    // character. With maxBytes 4 and "abcé" (five bytes), byte 4 is a continuation and the cut
    // moves to 3.
    std::size_t cut = maxBytes;
    while (cut > 0 && IsContinuation(rest[cut])) --cut;
    return cut;
}

}  // namespace

std::optional<std::vector<std::string>> SplitLongText(std::string_view text, std::size_t maxBytes) {
    if (maxBytes < kLongestCodePoint) {
        log::Error("!!! SplitLongText ERROR !!! pieces of {} bytes cannot hold every character", maxBytes);
        return std::nullopt;
    }
    if (!IsValidUtf8(text)) {
        log::Error("!!! SplitLongText ERROR !!! the text ({} bytes) is not valid UTF-8; not sent", text.size());
        return std::nullopt;
    }
    std::vector<std::string> pieces;
    // Testing at the bottom gives an empty text its one empty piece.
    do {
        const std::size_t cut = CutAt(text, maxBytes);
        pieces.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        if (pieces.size() > kMaxLongTextPieces) {
            log::Error("!!! SplitLongText ERROR !!! the text needs more than {} pieces of {} bytes; not sent",
                       kMaxLongTextPieces, maxBytes);
            return std::nullopt;
        }
    } while (!text.empty());
    return pieces;
}

std::optional<std::string> JoinLongText(const std::vector<std::string>& pieces) {
    if (pieces.size() > kMaxLongTextPieces) {
        log::Error("!!! JoinLongText ERROR !!! {} pieces, more than a sender may send", pieces.size());
        return std::nullopt;
    }
    std::string text;
    for (const std::string& piece : pieces) {
        if (!IsValidUtf8(piece)) {
            log::Error("!!! JoinLongText ERROR !!! a piece is not valid UTF-8; the text is dropped");
            return std::nullopt;
        }
        text += piece;
    }
    return text;
}

}  // namespace sa::wire
