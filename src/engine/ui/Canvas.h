#pragma once
// The root of a screen-space UI: lays its children out on a reference resolution scaled to the
// screen, and orders whole canvases for drawing and hit tests (higher sorting order on top).
#include <vector>

#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;  // 0: fit the width, 1: fit the height
    int sortingOrder = 0;

    // Pixels per canvas unit.
    float scaleFactor() const;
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
