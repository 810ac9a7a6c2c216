/*
 * Turns label text into styled runs, either through the engine's markup parser or by wrapping it
 * untouched, and converts the parser's float colours to 8-bit ones.
 */
#include "render/RichText.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RichText.h"

namespace sa::render {

namespace {

std::uint8_t Channel(const float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color ToColor(const Rgba& c) { return Color{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

}  // namespace

std::optional<Color> ParseColour(const std::string_view text) {
    const auto c = rich_text::ParseColor(text);
    if (!c) return std::nullopt;
    return ToColor(*c);
}

std::vector<TextRun> PlainText(const std::string_view text) {
    // Empty text gives no runs at all, not one empty run.
    if (text.empty()) return {};
    return {TextRun{std::string(text)}};
}

std::vector<TextRun> ParseRichText(const std::string_view text) {
    std::vector<TextRun> runs;
    for (auto& r : rich_text::Parse(text)) {
        TextRun run{std::move(r.text), r.bold, r.italic, std::nullopt, r.size};
        if (r.color) run.color = ToColor(*r.color);
        runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace sa::render
