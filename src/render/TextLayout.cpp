/*
 * Turns styled runs of text into positioned pieces ready to draw. The string overload makes the
 * runs and passes them to the other one, which cuts them into words, spaces and breaks, fills
 * lines greedily up to the box width and merges neighbours of one style into pieces. It then sums
 * the line heights for the vertical alignment and places each line. Widths and font metrics come
 * from the TextCache.
 */
#include "render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "render/RichText.h"
#include "render/TextCache.h"

namespace sa::render {

namespace {

// Neighbouring tokens that agree in all four fields become one piece, so a change of colour alone
// also splits the text.
struct Styled {
    FontFace face;
    bool italic;
    int px;
    Color colour;
    bool operator==(const Styled& o) const {
        return face == o.face && italic == o.italic && px == o.px && colour == o.colour;
    }
};

struct Token {
    std::string text;
    Styled style;
    enum Kind { Word, Space, Break } kind;
};

struct Line {
    std::vector<Token> tokens;
};

// Clamped to the cache's own range so that a piece records the size its font is really opened at.
// 23.5 rounds to 24.
int ToPx(const float size) {
    return std::clamp(static_cast<int>(std::lround(size)), TextCache::kMinPx, TextCache::kMaxPx);
}

// A run's own size and colour win over the base style, but bold adds up: a run cannot undo a bold
// base. Each blank is a token of its own and a tab counts as one space, so "a", two blanks, "b"
// gives Word, Space, Space, Word.
std::vector<Token> Tokenize(const std::vector<TextRun>& runs, const TextStyle& base) {
    std::vector<Token> tokens;
    for (const TextRun& run : runs) {
        const Styled s{run.bold || base.face == FontFace::Bold ? FontFace::Bold : FontFace::Regular, run.italic,
                       ToPx(run.size.value_or(base.size)), run.color.value_or(base.colour)};
        std::size_t i = 0;
        while (i < run.text.size()) {
            const char c = run.text[i];
            if (c == '\n') {
                tokens.push_back({"", s, Token::Break});
                ++i;
            } else if (c == ' ' || c == '\t') {
                tokens.push_back({" ", s, Token::Space});
                ++i;
            } else {
                const std::size_t end = run.text.find_first_of(" \t\n", i);
                const std::size_t stop = end == std::string::npos ? run.text.size() : end;
                tokens.push_back({run.text.substr(i, stop - i), s, Token::Word});
                i = stop;
            }
        }
    }
    return tokens;
}

}  // namespace

std::vector<TextPiece> LayoutText(TextCache& cache, const std::string_view text, const TextStyle& style,
                                  const RectF& box) {
    return LayoutText(cache, style.rich ? ParseRichText(text) : PlainText(text), style, box);
}

std::vector<TextPiece> LayoutText(TextCache& cache, const std::vector<TextRun>& runs, const TextStyle& style,
                                  const RectF& box) {
    const std::vector<Token> tokens = Tokenize(runs, style);

    // Break into lines. A line is measured as it will be drawn, each same-style stretch as one string,
    // since a string is a little wider or narrower than the sum of its words (kerning, rounding).
    std::vector<Line> lines(1);
    float x = 0;           // the line's width so far
    float stretchX = 0;    // where the current same-style stretch starts
    std::string stretch;   // its text
    const auto newLine = [&] {
        lines.emplace_back();
        x = 0;
        stretchX = 0;
        stretch.clear();
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Break) {
            newLine();
            continue;
        }
        // The same comparison as in the merge below, so what is measured here is the string that
        // will be drawn.
        const bool sameStretch = !lines.back().tokens.empty() && lines.back().tokens.back().style == t.style;
        if (!sameStretch) {
            stretchX = x;
            stretch.clear();
        }
        // The whole stretch is measured again from its start. If 100 px of regular text are
        // followed by a bold word of 30, stretchX is 100 and the result 130; a second bold word is
        // measured together with the first, again from 100.
        const float widthWith = stretchX + static_cast<float>(cache.Measure(t.style.face, t.style.px, t.style.italic, stretch + t.text).w);
        // The x > 0 test keeps a word wider than the box on the line it starts, where it
        // overhangs; breaking there would only leave an empty line above it.
        if (style.wrap && t.kind == Token::Word && x > 0 && widthWith > box.w) {
            // Spaces before the break are dropped, or they would count towards the width and shift
            // centred and right-aligned lines.
            while (!lines.back().tokens.empty() && lines.back().tokens.back().kind == Token::Space) {
                lines.back().tokens.pop_back();
            }
            newLine();
            stretch = t.text;
            lines.back().tokens.push_back(t);
            x = static_cast<float>(cache.Measure(t.style.face, t.style.px, t.style.italic, t.text).w);
            continue;
        }
        // When wrapping, blanks straight after a line break are dropped, while the first line
        // keeps its indent.
        if (style.wrap && t.kind == Token::Space && x == 0 && lines.size() > 1) continue;
        lines.back().tokens.push_back(t);
        stretch += t.text;
        x = widthWith;
    }

    // Merge same-style neighbours, measure, place.
    struct Placed {
        std::vector<TextPiece> pieces;
        float width = 0;
        int ascent = 0;
        int height = 0;
    };
    std::vector<Placed> placed;
    const int basePx = ToPx(style.size);
    for (const Line& line : lines) {
        Placed p;
        for (const Token& t : line.tokens) {
            if (!p.pieces.empty()) {
                TextPiece& last = p.pieces.back();
                if (Styled{last.face, last.italic, last.px, last.colour} == t.style) {
                    last.text += t.text;
                    continue;
                }
            }
            p.pieces.push_back(TextPiece{t.text, t.style.face, t.style.italic, t.style.px, t.style.colour, {}});
        }
        int descent = 0;
        // A line without tokens, as between two breaks, takes the base font's height so that it
        // still fills its space.
        if (p.pieces.empty()) {
            const FontMetrics m = cache.Metrics(style.face, basePx);
            p.ascent = m.ascent;
            descent = m.descent;
        }
        for (TextPiece& piece : p.pieces) {
            const PixelSize size = cache.Measure(piece.face, piece.px, piece.italic, piece.text);
            const FontMetrics m = cache.Metrics(piece.face, piece.px);
            // For now rect.y carries the piece's ascent, not a position; the placing loop reads it
            // back.
            piece.rect = {p.width, static_cast<float>(m.ascent), static_cast<float>(size.w), static_cast<float>(size.h)};
            p.width += static_cast<float>(size.w);
            p.ascent = std::max(p.ascent, m.ascent);
            descent = std::max(descent, m.descent);
        }
        // Ascent 20 and descent 5 at a spacing of 1.2 give a height of 30.
        p.height = static_cast<int>(std::lround(static_cast<float>(p.ascent + descent) * style.lineSpacing));
        placed.push_back(std::move(p));
    }

    float total = 0;
    for (const Placed& p : placed) total += static_cast<float>(p.height);
    float y = box.y;
    // Text taller than its box starts above it: a total of 80 in a height of 50 begins 15 px
    // higher when centred, 30 when bottom-aligned.
    if (style.v == VAlign::Middle) y = box.y + (box.h - total) * 0.5f;
    if (style.v == VAlign::Bottom) y = box.y + box.h - total;

    std::vector<TextPiece> out;
    for (Placed& p : placed) {
        float left = box.x;
        if (style.h == HAlign::Center) left = box.x + (box.w - p.width) * 0.5f;
        if (style.h == HAlign::Right) left = box.x + box.w - p.width;
        for (TextPiece& piece : p.pieces) {
            const float ascent = piece.rect.y;
            piece.rect.x = std::round(left + piece.rect.x);
            // Lowers smaller pieces onto the common baseline: in a line of ascent 30, a piece of
            // ascent 20 sits 10 px further down. Rounding keeps pictures on whole pixels.
            piece.rect.y = std::round(y + static_cast<float>(p.ascent) - ascent);
            out.push_back(std::move(piece));
        }
        y += static_cast<float>(p.height);
    }
    return out;
}

}  // namespace sa::render
