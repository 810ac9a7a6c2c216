/*
 * Converts between anchored positions, the Transform's local position, and rectangles in canvas
 * and screen units. Sizes and frames are worked out by recursion up the parent elements on each
 * call, with no cached layout. The anchored position and the last local position written are kept
 * together, so a move made by other code can be noticed and taken over. For this reason the
 * position methods call Sync before they read or change anything.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "platform/engine_gameobject.h"

namespace sa {

namespace {

// The element's own turn about the screen's z axis, radians counter-clockwise.
float OwnAngle(const Transform& t) { return glm::radians(t.localEulerAngles().z); }

Vec2 Turned(const Vec2 v, const float angle) {
    if (angle == 0.0f) return v;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    // The search starts at the parent object, so the element cannot find itself, and it passes
    // over ancestors that have no RectTransform.
    return parent ? parent->gameObject().GetComponentInParent<RectTransform>(true) : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

Vec2 RectTransform::size() const {
    // A canvas's own element is the whole canvas.
    if (const auto* own = GetComponent<Canvas>(); own && !parentRect()) return own->size();
    Vec2 parentSize{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (const RectTransform* parent = parentRect()) {
        parentSize = parent->size();
    } else if (const Canvas* c = canvas()) {
        parentSize = c->size();
    }
    // Stretched anchors make sizeDelta a difference from the parent: 800 wide with anchors 0 to 1
    // and a delta of -12 gives 788. Equal anchors make it the size itself.
    return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

Vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (!parent) return {0.0f, 0.0f};
    const Vec2 parentSize = parent->size();
    // The parent's local space has its pivot at the origin.
    const Vec2 parentMin = -parentSize * parent->pivot;
    const Vec2 anchorSpanMin = parentMin + parentSize * anchorMin;
    const Vec2 anchorSpan = parentSize * (anchorMax - anchorMin);
    // For a 200x100 parent with a centred pivot, anchors (0, 1) to (1, 1) and own pivot (0.5, 1)
    // give (0, 50), the middle of its top edge.
    return anchorSpanMin + anchorSpan * pivot;
}

void RectTransform::Sync() {
    // Until first placed, the anchored position is the truth; afterwards a transform moved by
    // something else (a tween, a re-parent) carries the anchored position with it.
    const Vec3 local = transform().localPosition();
    // A local position that differs from the last one written was set elsewhere, so it is
    // converted back to an anchored one. Otherwise the anchored position stands, and WriteLocal
    // moves the element if its parent's size or the anchors changed.
    if (_hasWritten && local != _written) _anchored = Vec2(local.x, local.y) - AnchorReference();
    WriteLocal();
}

void RectTransform::WriteLocal() {
    const Vec2 reference = AnchorReference();
    // Only x and y are laid out; z keeps whatever value the transform has.
    const Vec3 local{reference.x + _anchored.x, reference.y + _anchored.y, transform().localPosition().z};
    transform().SetLocalPosition(local);
    _written = local;
    _hasWritten = true;
}

Vec2 RectTransform::anchoredPosition() {
    Sync();
    return _anchored;
}

void RectTransform::SetAnchoredPosition(const Vec2& position) {
    Sync();
    _anchored = position;
    WriteLocal();
}

void RectTransform::SetAnchoredPositionY(const float y) {
    // Takes over any outside move first, so x keeps its current value instead of an outdated one.
    Sync();
    _anchored.y = y;
    WriteLocal();
}

void RectTransform::SetAnchors(const Vec2& min, const Vec2& max) {
    // An outside move must be converted with the old anchors; after the change the same local
    // position would give a different anchored one.
    Sync();
    anchorMin = min;
    anchorMax = max;
    WriteLocal();
}

RectTransform::Frame RectTransform::ComputeFrame() {
    RectTransform* parent = parentRect();
    if (!parent) {
        const Vec2 s = size();
        // The top element fills its canvas (or the screen) whatever its transform says.
        const Vec2 container = canvas() ? canvas()->size()
                                        : Vec2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        // A canvas's own element ignores its transform: its corner is the origin, with scale 1 and
        // no turn.
        if (GetComponent<Canvas>()) return {s * pivot, {1.0f, 1.0f}, s, 0.0f};
        const UiRect r = LayoutRect({0, 0, container.x, container.y}, anchorMin, anchorMax, pivot, anchoredPosition(),
                                    sizeDelta);
        const Vec3 scale = transform().localScale();
        return {Vec2{r.x, r.y} + s * pivot, {scale.x, scale.y}, s, OwnAngle(transform())};
    }
    const Frame p = parent->ComputeFrame();
    // Brings the local position up to date with the anchors before it is read below.
    Sync();
    // This offset starts at the parent's pivot, so it is scaled, then turned, then added: pivot
    // (400, 300), scale 2, a 90 degree turn and local (10, 0) give (400, 320).
    const Vec3 local = transform().localPosition();
    const Vec3 scale = transform().localScale();
    // A turned parent swings its children round its pivot.
    return {p.pivotPoint + Turned(p.scale * Vec2(local.x, local.y), p.angle), p.scale * Vec2(scale.x, scale.y), size(),
            p.angle + OwnAngle(transform())};
}

UiRect RectTransform::CanvasRect() {
    const Frame f = ComputeFrame();
    const UiRect unscaled{f.pivotPoint.x - f.size.x * pivot.x, f.pivotPoint.y - f.size.y * pivot.y, f.size.x, f.size.y};
    return ScaleAboutPivot(unscaled, pivot, f.scale);
}

float RectTransform::ScreenAngle() {
    // Kept to -180..180, whichever way the turns were summed.
    const float degrees = std::remainder(glm::degrees(ComputeFrame().angle), 360.0f);
    // The remainder turns 270 into -90 but can give a half turn either sign, so -180 is folded
    // into 180.
    return degrees == -180.0f ? 180.0f : degrees;
}

Vec2 RectTransform::ScreenPivot() {
    const Frame f = ComputeFrame();
    const Canvas* c = canvas();
    // Without a canvas, units count as pixels.
    return f.pivotPoint * (c ? c->scaleFactor() : 1.0f);
}

UiRect RectTransform::ScreenRect() {
    const UiRect r = CanvasRect();
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1.0f;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace sa
