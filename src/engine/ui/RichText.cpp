/*
 * Turns marked-up text into a flat list of styled runs. Parse walks the string, ParseTag reads
 * what stands between angle brackets, ApplyTag updates the open styles, and Append emits the text
 * before a tag in the style that held there. A tag that cannot be read or applied is left in the
 * literal text. Strip joins the texts of Parse's runs, so both agree on what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace sa::rich_text {
namespace {

struct NamedColor {
    std::string_view name;
    Rgba color;
};

// Names must be in lower case here, because ParseColor lowers its input before comparing.
constexpr std::array kNamedColors{
    NamedColor{"black", {0, 0, 0, 1}},       NamedColor{"white", {1, 1, 1, 1}},
    NamedColor{"red", {1, 0, 0, 1}},         NamedColor{"green", {0, 0.5f, 0, 1}},
    NamedColor{"lime", {0, 1, 0, 1}},        NamedColor{"blue", {0, 0, 1, 1}},
    NamedColor{"yellow", {1, 1, 0, 1}},      NamedColor{"orange", {1, 0.647f, 0, 1}},
    NamedColor{"grey", {0.5f, 0.5f, 0.5f, 1}}, NamedColor{"gray", {0.5f, 0.5f, 0.5f, 1}},
    NamedColor{"cyan", {0, 1, 1, 1}},        NamedColor{"magenta", {1, 0, 1, 1}},
    NamedColor{"purple", {0.5f, 0, 0.5f, 1}}, NamedColor{"brown", {0.647f, 0.165f, 0.165f, 1}},
};

int HexDigit(const char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two characters without checking the length, so the caller must pass at least two. For
// example "80" gives 128 / 255, about 0.502, and "ff" gives 1.
std::optional<float> HexByte(const std::string_view two) {
    const int hi = HexDigit(two[0]);
    const int lo = HexDigit(two[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<float>(hi * 16 + lo) / 255.0f;
}

enum class TagKind { Bold, Italic, Color, Size };

struct Tag {
    TagKind kind;
    bool closing = false;
    std::optional<Rgba> color;
    float size = 0.0f;
};

std::optional<float> ParseSize(const std::string_view text) {
    float value = 0.0f;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The ptr test demands that the number uses up the whole value, so "12px" is refused.
    if (ec != std::errc{} || ptr != end || value < kMinSize || value > kMaxSize) return std::nullopt;
    return value;
}

// `body` is what lies between '<' and '>'.
std::optional<Tag> ParseTag(std::string_view body) {
    Tag tag{};
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    // Without an '=' the find gives npos, and substr(0, npos) then takes the whole body as the
    // name. Tag names are matched in exact case, unlike colour names.
    const auto eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
    const bool hasValue = eq != std::string_view::npos;
    if (name == "b" && !hasValue) tag.kind = TagKind::Bold;
    else if (name == "i" && !hasValue) tag.kind = TagKind::Italic;
    else if (name == "color") tag.kind = TagKind::Color;
    else if (name == "size") tag.kind = TagKind::Size;
    else return std::nullopt;
    // A closing tag must carry no value: "/color" passes, "/color=red" does not.
    if (tag.closing) return hasValue ? std::nullopt : std::optional<Tag>(tag);
    if (tag.kind == TagKind::Color) {
        tag.color = ParseColor(value);
        if (!tag.color) return std::nullopt;
    }
    if (tag.kind == TagKind::Size) {
        const auto size = ParseSize(value);
        if (!size) return std::nullopt;
        tag.size = *size;
    }
    return tag;
}

// The styles open at one point of the text. Bold and italic are counts, so nested tags need as
// many closings; colours and sizes are stacks, so closing an inner one brings back the outer. Each
// kind is tracked alone, which lets tags of different kinds overlap without nesting.
struct Style {
    int bold = 0;
    int italic = 0;
    std::vector<Rgba> colors;
    std::vector<float> sizes;
};

// Applies a tag to the style; false when a closing tag has nothing open to close.
bool ApplyTag(Style& style, const Tag& tag) {
    switch (tag.kind) {
    case TagKind::Bold:
        if (tag.closing && style.bold == 0) return false;
        style.bold += tag.closing ? -1 : 1;
        return true;
    case TagKind::Italic:
        if (tag.closing && style.italic == 0) return false;
        style.italic += tag.closing ? -1 : 1;
        return true;
    case TagKind::Color:
        if (!tag.closing) style.colors.push_back(*tag.color);
        else if (style.colors.empty()) return false;
        else style.colors.pop_back();
        return true;
    case TagKind::Size:
        if (!tag.closing) style.sizes.push_back(tag.size);
        else if (style.sizes.empty()) return false;
        else style.sizes.pop_back();
        return true;
    }
    return false;
}

void Append(std::vector<TextRun>& runs, const Style& style, const std::string_view text) {
    // Empty stretches make no run, so an empty bold pair between "a" and "b" still ends as one
    // merged run "ab".
    if (text.empty()) return;
    TextRun run;
    run.bold = style.bold > 0;
    run.italic = style.italic > 0;
    if (!style.colors.empty()) run.color = style.colors.back();
    if (!style.sizes.empty()) run.size = style.sizes.back();
    if (!runs.empty()) {
        auto& last = runs.back();
        if (last.bold == run.bold && last.italic == run.italic && last.color == run.color && last.size == run.size) {
            last.text.append(text);
            return;
        }
    }
    run.text = std::string(text);
    runs.push_back(std::move(run));
}

}  // namespace

std::optional<Rgba> ParseColor(const std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        const std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts at 1 and the loop fills one channel per digit pair, so six digits leave the
        // colour opaque.
        Rgba color;
        float* channels[] = {&color.r, &color.g, &color.b, &color.a};
        for (std::size_t i = 0; i * 2 < hex.size(); ++i) {
            const auto byte = HexByte(hex.substr(i * 2, 2));
            if (!byte) return std::nullopt;
            *channels[i] = *byte;
        }
        return color;
    }
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& named : kNamedColors) {
        if (named.name == lower) return named.color;
    }
    return std::nullopt;
}

std::vector<TextRun> Parse(const std::string_view markup) {
    std::vector<TextRun> runs;
    Style style;
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        const auto close = markup.find('>', i + 1);
        // With no '>' left, no later '<' can be closed either, so the rest is literal.
        if (close == std::string_view::npos) break;
        const auto tag = ParseTag(markup.substr(i + 1, close - i - 1));
        if (!tag) {
            // Step past this '<' only, since a real tag may start inside the failed one: in "<<b>"
            // the first '<' stays text and the second opens bold.
            ++i;
            continue;
        }
        // The tag goes onto a copy because the text before it still has to be appended in the old
        // style.
        Style next = style;
        if (!ApplyTag(next, *tag)) {
            ++i;
            continue;
        }
        Append(runs, style, markup.substr(literalStart, i - literalStart));
        style = std::move(next);
        i = close + 1;
        literalStart = i;
    }
    Append(runs, style, markup.substr(literalStart));
    return runs;
}

std::string Strip(const std::string_view markup) {
    std::string out;
    for (const auto& run : Parse(markup)) out += run.text;
    return out;
}

}  // namespace sa::rich_text
