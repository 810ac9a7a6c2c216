#pragma once
// The small, safe markup the game's own labels may use: <b>, <i>, <color=#RRGGBB[AA]> or a colour
// name, <size=N>, each closed by its </tag>. Anything else, including a malformed or unmatched tag, is
// shown as the literal characters. Text from other players is never given to this parser.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/Geometry.h"

namespace sa::render {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;  // none: the label's own colour
    std::optional<float> size;   // none: the label's own size; in the label's size units

    bool operator==(const TextRun&) const = default;
};

// Splits marked-up text into runs of one style each; adjacent runs always differ in style.
std::vector<TextRun> ParseRichText(std::string_view text);

// The whole text as one run, with no tag interpreted: what plain labels and players' words use.
std::vector<TextRun> PlainText(std::string_view text);

// "#RRGGBB", "#RRGGBBAA" or a known colour name ("red", "white", ...); nullopt otherwise.
std::optional<Color> ParseColour(std::string_view text);

// Bounds on <size=N>, so markup cannot ask for absurd glyphs.
inline constexpr float kMinRichSize = 4.0f;
inline constexpr float kMaxRichSize = 160.0f;

}  // namespace sa::render
