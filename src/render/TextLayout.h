#pragma once
// Lays a label's text out in its box: styled runs broken into lines (at line breaks, and at spaces
// when wrapping), each line aligned, pieces of different sizes sharing a baseline.
#include <string>
#include <string_view>
#include <vector>

#include "render/AssetLibrary.h"
#include "render/Geometry.h"

namespace sa::render {

class TextCache;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    FontFace face = FontFace::Regular;
    float size = 24;            // pixel height of the font
    Color colour{255, 255, 255, 255};
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
    bool wrap = false;          // break lines at spaces to fit the box's width
    bool rich = false;          // interpret the markup subset; plain text never is
    float lineSpacing = 1.0f;
};

// One piece of one line in one style, placed relative to the screen.
struct TextPiece {
    std::string text;
    FontFace face = FontFace::Regular;
    bool italic = false;
    int px = 24;
    Color colour;
    RectF rect;  // where its picture goes
};

struct TextRun;

std::vector<TextPiece> LayoutText(TextCache& cache, std::string_view text, const TextStyle& style, const RectF& box);
// The same for runs already styled (the style's `rich` flag is then ignored).
std::vector<TextPiece> LayoutText(TextCache& cache, const std::vector<TextRun>& runs, const TextStyle& style,
                                  const RectF& box);

}  // namespace sa::render
