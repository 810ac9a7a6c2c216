#pragma once
// Draws the UI model as a player sees it: every canvas scaled from its reference resolution to the
// screen, images (simple, nine-sliced, tiled, filled; baked sprites or pictures held in memory), labels (markup only where the label allows it),
// buttons in their normal, hovered, pressed and disabled looks, canvas-group fades, and scroll lists
// clipped to their viewports.
namespace sa {
class Text;
}

namespace sa::render {

class Painter;

class UiDrawer {
public:
    // The screen size the UI model lays out on (sa::Screen) must be the painter's size.
    void Draw(Painter& painter) const;
    // Whether the label's text, laid out as it is drawn (best fit included), stays inside its rect:
    // no line cut at the bottom, no word running past the sides.
    static bool TextFits(Painter& painter, const Text& text);
    // The pixel height of the label's font as drawn: a best-fit label's after shrinking.
    static float DrawnTextSize(Painter& painter, const Text& text);
};

}  // namespace sa::render
