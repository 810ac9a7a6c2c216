/*
 * Puts the landscape or portrait placement on an element and repeats this whenever Screen reports
 * a change. Attach and Awake both register the listener and then call Apply, which first fits the
 * placement into the parent's SafeArea if there is one.
 */
#include "engine/ui/ShapeLayout.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Screen.h"
#include "platform/engine_gameobject.h"

namespace sa {

RectPlacement RectPlacement::At(const Vec2 anchor, const Vec2 position, const Vec2 size, const float scale) {
    RectPlacement p;
    p.anchorMin = anchor;
    p.anchorMax = anchor;
    p.pivot = anchor;
    p.position = position;
    p.size = size;
    p.scale = scale;
    return p;
}

RectPlacement RectPlacement::Fill(const float left, const float right, const float bottom, const float top) {
    RectPlacement p;
    p.anchorMin = {0.0f, 0.0f};
    p.anchorMax = {1.0f, 1.0f};
    p.pivot = {0.5f, 0.5f};
    // Size is a difference from the anchored extent, hence negative. Insets of 30 left and 10
    // right give width -40 and move the centre by 10.
    p.size = {-(left + right), -(bottom + top)};
    p.position = {(left - right) * 0.5f, (bottom - top) * 0.5f};
    return p;
}

const RectPlacement& ShapeLayout::Current() const { return Screen::portrait() ? portrait : landscape; }

namespace {

// The placement moved from the parent's whole rect into the parent less `in`: anchors stay the same
// fractions, so their points, the stretched size and the pivot point shift by the insets.
RectPlacement Inset(RectPlacement p, const ScreenInsets& in) {
    const Vec2 near{in.left, in.bottom};
    const Vec2 across{in.left + in.right, in.bottom + in.top};
    // How far each anchor point moves. Insets of 20 left and 10 right under anchors 0 and 1 give
    // shifts of 20 and -10: the width changes by -30 and, with pivot 0.5, the position by 20 - 15
    // = 5.
    const Vec2 shiftMin = near - p.anchorMin * across;
    const Vec2 shiftMax = near - p.anchorMax * across;
    p.size += shiftMax - shiftMin;
    p.position += shiftMin + (shiftMax - shiftMin) * p.pivot;
    return p;
}

}  // namespace

void ShapeLayout::Apply() {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    RectPlacement p = Current();
    if (const Transform* parent = transform().parent()) {
        if (const auto* area = parent->gameObject().GetComponent<SafeArea>()) p = Inset(p, area->Insets());
    }
    rect->pivot = p.pivot;
    rect->sizeDelta = p.size;
    rect->SetAnchors(p.anchorMin, p.anchorMax);
    rect->SetAnchoredPosition(p.position);
    const Vec3 scale = transform().localScale();
    transform().SetLocalScale(Vec3{p.scale, p.scale, scale.z});
}

// The listener id is left at 0: copying it would make the clone's destructor remove the original's
// listener.
ShapeLayout::ShapeLayout(const ShapeLayout& other) : Component(other), landscape(other.landscape), portrait(other.portrait) {}

ShapeLayout::~ShapeLayout() {
    // The listener captures this, so it must not outlive the object.
    if (_listener != 0) Screen::RemoveChangeListener(_listener);
}

ShapeLayout& ShapeLayout::Attach(GameObject& object, const RectPlacement& landscape, const RectPlacement& portrait) {
    auto* layout = object.GetComponent<ShapeLayout>();
    // An existing layout is reused, so attaching again replaces the placements without a second
    // listener.
    if (!layout) layout = &object.AddComponent<ShapeLayout>();
    layout->landscape = landscape;
    layout->portrait = portrait;
    layout->Listen();
    layout->Apply();
    return *layout;
}

void ShapeLayout::Listen() {
    // Hidden objects never wake, yet must be arranged before they are shown: listen from the start.
    if (_listener == 0) _listener = Screen::AddChangeListener([this] { Apply(); });
}

void ShapeLayout::Awake() {
    Listen();
    Apply();
}

}  // namespace sa
