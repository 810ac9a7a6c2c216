#pragma once
// Draws the UI model as a player sees it: every canvas scaled from its reference resolution to the
// screen, images (simple, nine-sliced, tiled, filled; baked sprites or pictures held in memory), labels (markup only where the label allows it),
// buttons in their normal, hovered, pressed and disabled looks, canvas-group fades, and scroll lists
// clipped to their viewports.
namespace sa::render {

class Painter;

class UiDrawer {
public:
    // The screen size the UI model lays out on (sa::Screen) must be the painter's size.
    void Draw(Painter& painter) const;
};

}  // namespace sa::render
