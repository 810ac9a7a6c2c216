#pragma once
// A scrolling list: a content element moved inside a viewport, its position as a 0..1 fraction on
// each axis (0 = left / bottom end), optionally mirrored by scroll bars. A player's hand drags the
// content (it glides on and slows down when let go) and the wheel scrolls it.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"
#include "platform/engine_math.h"
#include "platform/engine_object.h"

namespace sa {

class RectTransform;

class Scrollbar : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Direction direction = Direction::BottomToTop;
    float size = 0.2f;  // the handle's share of the track, 0..1
    // The handle, a child of the track: its anchors are set to show the value (none: no handle).
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float value() const { return _value; }
    // Clamped to 0..1; raises onValueChanged when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

private:
    void PlaceHandle();

    float _value = 0.0f;
};

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: this object's own element
    bool horizontal = true;
    bool vertical = true;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    UiEvent<Vec2> onValueChanged;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the gliding speed left after one second
    float scrollSensitivity = 60.0f;  // canvas units per wheel step

    // 0..1 on each axis; 0 puts the content's left / bottom end in view.
    Vec2 normalizedPosition();
    void SetNormalizedPosition(const Vec2& position);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    // Moves the content by a drag or wheel delta in canvas units, kept inside its bounds.
    void ScrollBy(const Vec2& delta);

    // A hand on the content: it stops gliding, follows every drag delta (canvas units), and once let
    // go glides on at `velocity` (canvas units per second) when inertia is on.
    void BeginDrag();
    void Drag(const Vec2& delta);
    void EndDrag(const Vec2& velocity);
    bool dragging() const { return _dragging; }
    Vec2 velocity() const { return _velocity; }
    // Wheel steps (y positive away from the player, towards the top end); a list that only scrolls
    // sideways takes the wheel sideways, down the wheel towards its right end.
    void Scroll(const Vec2& steps);
    // Moves by whole entries (the spacing of the content's first two children), landing on one.
    void StepEntries(int count);

    void LateUpdate() override;

private:
    RectTransform* View() const;
    void SettleLayout() const;
    void MirrorScrollbars(const Vec2& position);
    void Glide();
    void Clamp();

    Vec2 _mirrored{-1.0f, -1.0f};  // what the bars were last set to, to notice a player dragging them
    Vec2 _velocity{0.0f, 0.0f};
    bool _dragging = false;
};

}  // namespace sa
