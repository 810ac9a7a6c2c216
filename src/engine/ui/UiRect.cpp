/*
 * Works out where UI rectangles land and how far a canvas is enlarged, from the values passed in
 * and with no stored state. LayoutRect places a rectangle in its parent, ScaleAboutPivot resizes
 * one around a fixed point, and the two canvas functions reduce a screen size and a reference size
 * to one factor. Both factors fall back to 1 when any size is zero or negative.
 */
#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace sa {

UiRect LayoutRect(const UiRect& parent, const glm::vec2 anchorMin, const glm::vec2 anchorMax, const glm::vec2 pivot,
                  const glm::vec2 anchoredPosition, const glm::vec2 sizeDelta) {
    const float left = parent.x + parent.width * anchorMin.x;
    const float right = parent.x + parent.width * anchorMax.x;
    const float bottom = parent.y + parent.height * anchorMin.y;
    const float top = parent.y + parent.height * anchorMax.y;
    const float width = (right - left) + sizeDelta.x;
    const float height = (top - bottom) + sizeDelta.y;
    // With a parent from 0 to 100, anchors 0.25 and 0.75, size delta 10 and pivot 0.5, the span is
    // 25 to 75, the width 60 and the pivot 50, so the rectangle starts at 20.
    const float pivotX = left + (right - left) * pivot.x + anchoredPosition.x;
    const float pivotY = bottom + (top - bottom) * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

UiRect ScaleAboutPivot(const UiRect& rect, const glm::vec2 pivot, const glm::vec2 scale) {
    const float px = rect.x + rect.width * pivot.x;
    const float py = rect.y + rect.height * pivot.y;
    UiRect out{px + (rect.x - px) * scale.x, py + (rect.y - py) * scale.y, rect.width * scale.x,
               rect.height * scale.y};
    // A negative scale mirrors the rect; keep width and height positive for hit tests.
    if (out.width < 0.0f) {
        // Move the origin before flipping the sign: x 10 with width -20 becomes x -10 with width
        // 20.
        out.x += out.width;
        out.width = -out.width;
    }
    if (out.height < 0.0f) {
        out.y += out.height;
        out.height = -out.height;
    }
    return out;
}

float CanvasScaleFactor(const glm::vec2 screenPixels, const glm::vec2 referenceResolution,
                        const float matchWidthOrHeight) {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenPixels.x <= 0.0f ||
        screenPixels.y <= 0.0f) {
        return 1.0f;
    }
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Doubling one axis and halving the other gives logs 1 and -1, which cancel to a factor of 1
    // at match 0.5; a linear blend would give 1.25.
    const float logWidth = std::log2(screenPixels.x / referenceResolution.x);
    const float logHeight = std::log2(screenPixels.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float CanvasExpandFactor(const glm::vec2 screenPixels, const glm::vec2 referenceResolution) {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenPixels.x <= 0.0f ||
        screenPixels.y <= 0.0f) {
        return 1.0f;
    }
    return std::min(screenPixels.x / referenceResolution.x, screenPixels.y / referenceResolution.y);
}

}  // namespace sa
