#pragma once
// The markup a rich-text label understands: <b>, <i>, <color=#RRGGBB[AA]> or <color=name>, <size=N>
// and their closing tags. Unknown or broken tags stay as literal text, so nothing is ever lost. The one
// parser of it: the UI model reads what a label shows with it, and the renderer draws its runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sa {

struct Rgba {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// One stretch of text drawn in a single style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Rgba> color;   // none: the label's own colour
    std::optional<float> size;   // none: the label's own font size
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

namespace rich_text {

// Bounds on <size=N>, so markup cannot ask for absurd glyphs.
inline constexpr float kMinSize = 4.0f;
inline constexpr float kMaxSize = 160.0f;

// Splits marked-up text into styled runs (adjacent runs of one style are merged).
std::vector<TextRun> Parse(std::string_view markup);
// The characters a player sees: the markup with every understood tag removed.
std::string Strip(std::string_view markup);
// "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", ...); none when not understood.
std::optional<Rgba> ParseColor(std::string_view text);

}  // namespace rich_text
}  // namespace sa
