#pragma once
// One element's place for each screen shape: a landscape and a portrait placement (anchors, pivot,
// position, size, scale), the one for the current shape put on the element when it is attached and
// again whenever the screen changes, hidden or not, so every panel is already arranged when shown.
// Under a parent with a SafeArea the placement is relative to that safe part of the parent.
#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

struct RectPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.0f, 0.0f};  // anchored position, canvas units
    Vec2 size{100.0f, 100.0f};  // size delta
    float scale = 1.0f;         // uniform local scale

    // Pinned to one point of the parent (its pivot there too): {0,1} is the top-left corner.
    static RectPlacement At(Vec2 anchor, Vec2 position, Vec2 size, float scale = 1.0f);
    // Filling the parent less the given insets (left, right, bottom, top), canvas units.
    static RectPlacement Fill(float left = 0.0f, float right = 0.0f, float bottom = 0.0f, float top = 0.0f);
};

class ShapeLayout : public Component {
public:
    RectPlacement landscape;
    RectPlacement portrait;

    ShapeLayout() = default;
    ShapeLayout(const ShapeLayout& other);  // a clone listens for itself
    ShapeLayout& operator=(const ShapeLayout&) = delete;
    ~ShapeLayout() override;

    // Gives `object` (which has a RectTransform) both placements and arranges it now.
    static ShapeLayout& Attach(GameObject& object, const RectPlacement& landscape, const RectPlacement& portrait);

    // Puts the placement of the current screen shape on the element.
    void Apply();
    const RectPlacement& Current() const;

    void Awake() override;

private:
    void Listen();
    int _listener = 0;
};

}  // namespace sa
