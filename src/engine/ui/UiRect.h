#pragma once
// Rectangle maths of the UI model. Coordinates have their origin at the bottom-left with y up, in
// canvas units for layout and in pixels once a canvas scale is applied.
#include <glm/vec2.hpp>

namespace sa {

struct UiRect {
    float x = 0.0f;       // left
    float y = 0.0f;       // bottom
    float width = 0.0f;
    float height = 0.0f;

    float Right() const { return x + width; }
    float Top() const { return y + height; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open on the far edges, so neighbouring rectangles never both contain a point.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x < Right() && p.y >= y && p.y < Top(); }
    bool Overlaps(const UiRect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Top() && o.y < Top();
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Where a rect transform lands inside `parent`: its anchors span a fraction of the parent, the size
// delta grows that span, and the pivot (a fraction of the rect) sits at the anchors' pivot point moved
// by the anchored position.
UiRect LayoutRect(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                  glm::vec2 anchoredPosition, glm::vec2 sizeDelta);

// `rect` scaled by `scale` about its own pivot (a fraction of the rect).
UiRect ScaleAboutPivot(const UiRect& rect, glm::vec2 pivot, glm::vec2 scale);

// Canvas units per pixel inverse: the factor that maps a reference-resolution layout onto a screen,
// blending between matching the width (0) and the height (1) in log space so neither axis dominates.
float CanvasScaleFactor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float matchWidthOrHeight);
// The largest factor at which the whole reference still fits on the screen (the canvas then holds at
// least the reference on both axes).
float CanvasExpandFactor(glm::vec2 screenPixels, glm::vec2 referenceResolution);

}  // namespace sa
