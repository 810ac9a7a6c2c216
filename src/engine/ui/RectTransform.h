#pragma once
// Where a UI element sits inside its parent element: anchors (fractions of the parent), a pivot (a
// fraction of itself), an anchored position and a size delta. The object's Transform stays the truth
// for position, so moving it (a local-move tween, a re-parent keeping the world position) moves the
// element, and the anchored position follows.
#include "engine/ui/UiRect.h"
#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // Position of the pivot relative to the anchors' reference point, in canvas units.
    Vec2 anchoredPosition();
    void SetAnchoredPosition(const Vec2& position);
    void SetAnchoredPositionY(float y);
    // Both anchors at once; keeps the anchored position.
    void SetAnchors(const Vec2& min, const Vec2& max);
    // Width and height in canvas units.
    Vec2 size() const;

    // The rect in canvas units from the canvas's bottom-left, local scales included.
    UiRect CanvasRect();
    // The rect in screen pixels, origin bottom-left. A turned element keeps its unturned rect here:
    // it turns about its pivot by ScreenAngle().
    UiRect ScreenRect();
    // Degrees the element is turned on the screen, counter-clockwise: its own z turn and its parents'.
    float ScreenAngle();
    // The pivot in screen pixels (children of turned parents swing round with them).
    Vec2 ScreenPivot();
    // The canvas above (or on) this element, or nullptr.
    Canvas* canvas() const;
    // The nearest ancestor element, or nullptr at the top.
    RectTransform* parentRect() const;

private:
    struct Frame {
        Vec2 pivotPoint;  // canvas units
        Vec2 scale;
        Vec2 size;
        float angle = 0.0f;  // radians, counter-clockwise, accumulated from the top element down
    };
    Frame ComputeFrame();
    Vec2 AnchorReference() const;
    void Sync();
    void WriteLocal();

    Vec2 _anchored{0.0f, 0.0f};
    Vec3 _written{0.0f};
    bool _hasWritten = false;
};

}  // namespace sa
