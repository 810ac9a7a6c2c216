#pragma once
// Long texts carried as several RPC arguments: cut only between UTF-8 code points, so every piece is
// valid UTF-8 on its own (the wire refuses any other text), and joined back in order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sa {

class TextPieces {
public:
    // Pieces of at most maxBytes (4 or more) each, or none when more than maxPieces would be needed
    // or the text is not valid UTF-8.
    static std::optional<std::vector<std::string>> Split(std::string_view text, std::size_t maxBytes,
                                                         std::size_t maxPieces);
};

}  // namespace sa
