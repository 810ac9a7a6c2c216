/*
 * Scrolls a content element inside a view. Drags, wheel steps, entry steps and scroll bar moves
 * are turned into a 0..1 position, which SetNormalizedPosition converts into a shift of the
 * content's anchored position. That method also updates the bars and raises the change event. Once
 * a frame LateUpdate picks up bar moves, then runs the glide and the bounds check. The _mirrored
 * field remembers what the bars were last given, which tells a moved bar from moved content.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ListLayout.h"
#include "engine/ui/RectTransform.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_time.h"

namespace sa {

void Scrollbar::SetValue(const float value) {
    // NaN needs its own test because std::clamp would pass it through.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // Stopping on an equal value keeps the event from firing again when a handler sets the same
    // value back.
    if (clamped == _value) return;
    _value = clamped;
    PlaceHandle();
    onValueChanged.Invoke(_value);
}

void Scrollbar::SetValueWithoutNotify(const float value) {
    _value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    PlaceHandle();
}

void Scrollbar::PlaceHandle() {
    RectTransform* const handle = handleRect.get();
    if (!handle) return;
    const float share = std::clamp(size, 0.0f, 1.0f);
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // The handle can only travel over the track it does not cover. With size 0.2 and value 0.5,
    // start is 0.5 * 0.8 = 0.4 and the handle spans 0.4 to 0.6; reversed with value 0 it spans 0.8
    // to 1.
    const float start = (reversed ? 1.0f - _value : _value) * (1.0f - share);
    const bool across = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    handle->SetAnchors(across ? Vec2{start, 0.0f} : Vec2{0.0f, start}, across ? Vec2{start + share, 1.0f} : Vec2{1.0f, start + share});
}

void ScrollRect::SettleLayout() const {
    // Entries added this frame count at once, so a position set right after adding them holds.
    if (RectTransform* c = content.get()) {
        // This runs on every read of the position too, so reading it rebuilds an active
        // ListLayout.
        if (auto* layout = c->GetComponent<ListLayout>(); layout && layout->isActiveAndEnabled()) layout->Rebuild();
    }
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

Vec2 ScrollRect::normalizedPosition() {
    SettleLayout();
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return {0.0f, 0.0f};
    const UiRect cr = c->CanvasRect();
    const UiRect vr = v->CanvasRect();
    // Hidden is the length that does not fit the view. With content 300 high at y -50 and a view
    // 100 high at y 0, hiddenY is 200 and the position is 50 / 200 = 0.25. An axis with nothing
    // hidden reads 0.
    const float hiddenX = cr.width - vr.width;
    const float hiddenY = cr.height - vr.height;
    const float x = hiddenX > 0.0f ? (vr.x - cr.x) / hiddenX : 0.0f;
    const float y = hiddenY > 0.0f ? (vr.y - cr.y) / hiddenY : 0.0f;
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

void ScrollRect::SetNormalizedPosition(const Vec2& position) {
    SettleLayout();
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return;
    const Vec2 before = normalizedPosition();
    const UiRect cr = c->CanvasRect();
    const UiRect vr = v->CanvasRect();
    const Vec2 target{std::clamp(position.x, 0.0f, 1.0f), std::clamp(position.y, 0.0f, 1.0f)};
    Vec2 move{0.0f, 0.0f};
    // The wanted content edge minus its present one. In a view at y 0 with 200 hidden, target 0.75
    // wants the content at y -150; from -50 the move is -100. An axis that fits is left for Clamp
    // to align.
    if (cr.width > vr.width) move.x = (vr.x - target.x * (cr.width - vr.width)) - cr.x;
    if (cr.height > vr.height) move.y = (vr.y - target.y * (cr.height - vr.height)) - cr.y;
    // Canvas units back into the content's parent space (scales above it divide out).
    const UiRect unit = c->CanvasRect();
    // Canvas length over local size gives the content's full scale; dividing by its own local
    // scale leaves that of its ancestors. A size of 200 covering 800 canvas units with own scale 2
    // gives sx 4 and px 2, so a move of -100 becomes -50.
    const float sx = c->size().x != 0.0f ? unit.width / c->size().x : 1.0f;
    const float sy = c->size().y != 0.0f ? unit.height / c->size().y : 1.0f;
    const Vec3 scale = c->transform().localScale();
    const float px = sx / (scale.x != 0.0f ? scale.x : 1.0f);
    const float py = sy / (scale.y != 0.0f ? scale.y : 1.0f);
    c->SetAnchoredPosition(c->anchoredPosition() + Vec2{px != 0.0f ? move.x / px : 0.0f, py != 0.0f ? move.y / py : 0.0f});
    const Vec2 after = normalizedPosition();
    // Mirror before raising the event, so handlers find the bars up to date and LateUpdate does
    // not take this move for a bar drag.
    MirrorScrollbars(after);
    if (after != before) onValueChanged.Invoke(after);
}

void ScrollRect::SetHorizontalNormalizedPosition(const float x) {
    SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(const float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::ScrollBy(const Vec2& delta) {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return;
    const UiRect cr = c->CanvasRect();
    const UiRect vr = v->CanvasRect();
    Vec2 n = normalizedPosition();
    // Dragging the content right uncovers its left end, so the position falls.
    if (horizontal && cr.width > vr.width) n.x -= delta.x / (cr.width - vr.width);
    if (vertical && cr.height > vr.height) n.y -= delta.y / (cr.height - vr.height);
    SetNormalizedPosition(n);
}

void ScrollRect::BeginDrag() {
    _dragging = true;
    _velocity = {0.0f, 0.0f};
}

void ScrollRect::Drag(const Vec2& delta) { ScrollBy(delta); }

void ScrollRect::EndDrag(const Vec2& velocity) {
    _dragging = false;
    // Speed on a locked axis is dropped, so a slanted drag glides only along the axes that scroll.
    _velocity = inertia ? Vec2{horizontal ? velocity.x : 0.0f, vertical ? velocity.y : 0.0f} : Vec2{0.0f, 0.0f};
}

void ScrollRect::Scroll(const Vec2& steps) {
    // The sign flips because ScrollBy takes content movement: a wheel step up must move the
    // content down to show its top.
    Vec2 delta{steps.x, -steps.y};
    if (horizontal && !vertical && std::fabs(steps.y) > std::fabs(steps.x)) delta = {steps.y, 0.0f};
    _velocity = {0.0f, 0.0f};
    ScrollBy(delta * scrollSensitivity);
}

void ScrollRect::StepEntries(const int count) {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v || c->transform().childCount() < 2) return;
    auto* first = c->transform().GetChild(0)->gameObject().GetComponent<RectTransform>();
    auto* second = c->transform().GetChild(1)->gameObject().GetComponent<RectTransform>();
    if (!first || !second) return;
    const UiRect cr = c->CanvasRect();
    const UiRect vr = v->CanvasRect();
    // Centre to centre covers an entry and the gap after it; abs makes the order of the children
    // irrelevant.
    const Vec2 spacing = glm::abs(second->CanvasRect().Center() - first->CanvasRect().Center());
    Vec2 n = normalizedPosition();
    const auto step = [count](float position, const float space, const float hidden) {
        if (space <= 0.0f || hidden <= 0.0f) return position;
        // Round to the nearest entry, then step. With 500 hidden, spacing 100 and position 0.43,
        // 215 / 100 rounds to 2, one step makes 3, and 300 / 500 gives 0.6.
        const float entry = std::round(position * hidden / space) + static_cast<float>(count);
        return std::clamp(entry * space / hidden, 0.0f, 1.0f);
    };
    if (horizontal) n.x = step(n.x, spacing.x, cr.width - vr.width);
    // Entries down a list count from its top end.
    if (vertical && !horizontal) n.y = 1.0f - step(1.0f - n.y, spacing.y, cr.height - vr.height);
    _velocity = {0.0f, 0.0f};
    SetNormalizedPosition(n);
}

void ScrollRect::Clamp() {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v || _dragging) return;
    const UiRect cr = c->CanvasRect();
    const UiRect vr = v->CanvasRect();
    // Content that fits its view sits at the view's left and top ends; longer content never leaves a
    // gap inside the view (after a resize, say).
    Vec2 move{0.0f, 0.0f};
    if (cr.width <= vr.width) move.x = vr.x - cr.x;
    if (cr.height <= vr.height) move.y = vr.Top() - cr.Top();
    if (move.x != 0.0f || move.y != 0.0f) {
        const Vec3 scale = c->transform().localScale();
        const float sx = c->size().x != 0.0f ? cr.width / c->size().x / (scale.x != 0.0f ? scale.x : 1.0f) : 1.0f;
        const float sy = c->size().y != 0.0f ? cr.height / c->size().y / (scale.y != 0.0f ? scale.y : 1.0f) : 1.0f;
        c->SetAnchoredPosition(c->anchoredPosition() + Vec2{sx != 0.0f ? move.x / sx : 0.0f, sy != 0.0f ? move.y / sy : 0.0f});
    }
    if (cr.width > vr.width || cr.height > vr.height) {
        const Vec2 velocity = _velocity;
        // Not a no-op: reading clamps to 0..1, so content that has left a gap reads as 0 or 1, and
        // writing that back moves its end to the view's edge.
        SetNormalizedPosition(normalizedPosition());
        _velocity = velocity;
    }
}

void ScrollRect::Glide() {
    if (_dragging || (_velocity.x == 0.0f && _velocity.y == 0.0f)) return;
    const float dt = Time::unscaledDeltaTime();
    const Vec2 before = normalizedPosition();
    const Vec2 velocity = _velocity;
    ScrollBy(velocity * dt);
    const Vec2 after = normalizedPosition();
    // The power of dt makes the slowdown independent of frame rate: at 0.135, two half-second
    // frames each keep about 0.367, together 0.135 again.
    _velocity = velocity * std::pow(decelerationRate, dt);
    // An end reached stops the glide on that axis, as does a speed too slow to see.
    if (after.x == before.x || std::fabs(_velocity.x) < 1.0f) _velocity.x = 0.0f;
    if (after.y == before.y || std::fabs(_velocity.y) < 1.0f) _velocity.y = 0.0f;
}

void ScrollRect::MirrorScrollbars(const Vec2& position) {
    // The silent setter keeps the bars' own events from firing. The position is already within
    // 0..1, so the bars store it unchanged and LateUpdate can compare exactly.
    if (Scrollbar* h = horizontalScrollbar.get()) h->SetValueWithoutNotify(position.x);
    if (Scrollbar* v = verticalScrollbar.get()) v->SetValueWithoutNotify(position.y);
    _mirrored = position;
}

void ScrollRect::LateUpdate() {
    Vec2 wanted = normalizedPosition();
    // The starting -1 means the bars were never set. Give them the content's position first, or
    // their default value would be read as a drag and move the content.
    if (_mirrored.x < 0.0f) {
        MirrorScrollbars(wanted);
        return;
    }
    bool dragged = false;
    if (Scrollbar* h = horizontalScrollbar.get(); h && h->value() != _mirrored.x) {
        wanted.x = h->value();
        dragged = true;
    }
    if (Scrollbar* v = verticalScrollbar.get(); v && v->value() != _mirrored.y) {
        wanted.y = v->value();
        dragged = true;
    }
    if (dragged) {
        // A bar moved by the player or by code takes over from any glide.
        _velocity = {0.0f, 0.0f};
        SetNormalizedPosition(wanted);
    } else {
        // Content can also move or change length without SetNormalizedPosition, so the bars are
        // refreshed here.
        MirrorScrollbars(wanted);
    }
    // Glide moves the content first, so that Clamp checks where it ended up.
    Glide();
    Clamp();
}

}  // namespace sa
