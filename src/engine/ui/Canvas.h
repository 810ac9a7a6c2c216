#pragma once
// The root of a screen-space UI: lays its children out on a reference resolution scaled to the
// screen, and orders whole canvases for drawing and hit tests (higher sorting order on top).
#include <vector>

#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

class Canvas : public Component {
public:
    // Expand: the whole reference always fits, and the canvas grows along the screen's longer side,
    // so an arrangement made for the reference is never cropped, whatever the shape.
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, Expand };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    // Used instead of the reference while the screen is portrait (0 x 0: the same reference).
    Vec2 portraitReferenceResolution{0.0f, 0.0f};
    float matchWidthOrHeight = 0.5f;  // 0: fit the width, 1: fit the height
    int sortingOrder = 0;

    // Pixels per canvas unit.
    float scaleFactor() const;
    // The reference resolution for the screen's current shape.
    Vec2 activeReference() const;
    // The canvas in canvas units: the screen divided by the scale factor.
    Vec2 size() const;

    // Every live root canvas on an active object, bottom first (sorting order, then creation).
    static std::vector<Canvas*> RootCanvases();

    void Awake() override;
    void OnDestroy() override;

private:
    bool IsRoot() const;
};

}  // namespace sa
