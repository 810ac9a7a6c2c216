#pragma once
// The small, safe markup the game's own labels may use (engine/ui/RichText parses it), as runs in the
// renderer's colours. Text from other players is never given to the parser.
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

}  // namespace sa::render
