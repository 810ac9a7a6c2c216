#include "render/RichText.h"

#include <array>
#include <charconv>
#include <utility>

namespace sa::render {

namespace {

enum class Tag { Bold, Italic, Colour, Size };

struct Open {
    Tag tag;
    Color colour{};
    float size = 0;
};

struct State {
    bool bold = false;
    bool italic = false;
    std::optional<Color> colour;
    std::optional<float> size;
};

State StyleOf(const std::vector<Open>& stack) {
    State s;
    for (const Open& o : stack) {
        switch (o.tag) {
            case Tag::Bold: s.bold = true; break;
            case Tag::Italic: s.italic = true; break;
            case Tag::Colour: s.colour = o.colour; break;
            case Tag::Size: s.size = o.size; break;
        }
    }
    return s;
}

int HexDigit(const char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<float> ParseSize(std::string_view v) {
    if (!v.empty() && v.front() == '"' && v.back() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
    int value = 0;
    const auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (err != std::errc{} || end != v.data() + v.size()) return std::nullopt;
    const auto size = static_cast<float>(value);
    if (size < kMinRichSize || size > kMaxRichSize) return std::nullopt;
    return size;
}

// Reads a tag starting at text[0] == '<'; the opened style or the closed tag, with its length.
struct TagRead {
    bool closing = false;
    Open open{Tag::Bold};
    std::size_t length = 0;
};

std::optional<TagRead> ReadTag(const std::string_view text) {
    const std::size_t end = text.find('>');
    if (end == std::string_view::npos || end > 40) return std::nullopt;
    std::string_view body = text.substr(1, end - 1);
    TagRead read;
    read.length = end + 1;
    if (!body.empty() && body.front() == '/') {
        read.closing = true;
        body.remove_prefix(1);
    }
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
    if (read.closing && eq != std::string_view::npos) return std::nullopt;
    if (name == "b" && eq == std::string_view::npos) {
        read.open.tag = Tag::Bold;
    } else if (name == "i" && eq == std::string_view::npos) {
        read.open.tag = Tag::Italic;
    } else if (name == "color") {
        read.open.tag = Tag::Colour;
        if (!read.closing) {
            const auto colour = ParseColour(value);
            if (!colour) return std::nullopt;
            read.open.colour = *colour;
        }
    } else if (name == "size") {
        read.open.tag = Tag::Size;
        if (!read.closing) {
            const auto size = ParseSize(value);
            if (!size) return std::nullopt;
            read.open.size = *size;
        }
    } else {
        return std::nullopt;
    }
    return read;
}

void Append(std::vector<TextRun>& runs, const State& s, const std::string_view piece) {
    if (piece.empty()) return;
    if (!runs.empty()) {
        TextRun& last = runs.back();
        if (last.bold == s.bold && last.italic == s.italic && last.color == s.colour && last.size == s.size) {
            last.text.append(piece);
            return;
        }
    }
    runs.push_back(TextRun{std::string(piece), s.bold, s.italic, s.colour, s.size});
}

}  // namespace

std::optional<Color> ParseColour(std::string_view text) {
    if (!text.empty() && text.front() == '"' && text.back() == '"' && text.size() >= 2) {
        text = text.substr(1, text.size() - 2);
    }
    if (!text.empty() && text.front() == '#') {
        const std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        std::array<std::uint8_t, 4> c{0, 0, 0, 255};
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]);
            const int lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    static constexpr std::array<std::pair<std::string_view, Color>, 12> kNames{{
        {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}}, {"red", {255, 0, 0, 255}},
        {"green", {0, 128, 0, 255}}, {"blue", {0, 0, 255, 255}}, {"yellow", {255, 255, 0, 255}},
        {"orange", {255, 165, 0, 255}}, {"cyan", {0, 255, 255, 255}}, {"magenta", {255, 0, 255, 255}},
        {"grey", {128, 128, 128, 255}}, {"gray", {128, 128, 128, 255}}, {"lime", {0, 255, 0, 255}},
    }};
    for (const auto& [name, colour] : kNames) {
        if (name == text) return colour;
    }
    return std::nullopt;
}

std::vector<TextRun> PlainText(const std::string_view text) {
    if (text.empty()) return {};
    return {TextRun{std::string(text)}};
}

std::vector<TextRun> ParseRichText(const std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Open> stack;
    State state;
    std::size_t i = 0;
    std::size_t literalStart = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const auto tag = ReadTag(text.substr(i));
        if (!tag) {
            ++i;
            continue;
        }
        // A closing tag must close the innermost open tag of its kind; otherwise it is literal text.
        if (tag->closing) {
            std::size_t at = stack.size();
            while (at > 0 && stack[at - 1].tag != tag->open.tag) --at;
            if (at == 0) {
                i += tag->length;
                continue;
            }
            Append(runs, state, text.substr(literalStart, i - literalStart));
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(at - 1));
        } else {
            Append(runs, state, text.substr(literalStart, i - literalStart));
            stack.push_back(tag->open);
        }
        state = StyleOf(stack);
        i += tag->length;
        literalStart = i;
    }
    Append(runs, state, text.substr(literalStart));
    return runs;
}

}  // namespace sa::render
