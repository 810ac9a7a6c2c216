#include "engine/ui/UiPointer.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiQuery.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_scene.h"

namespace sa {

namespace {

// A hand that rests this long before letting go throws nothing.
constexpr double kRestBeforeRelease = 0.1;

float ScaleOf(const ScrollRect& list) {
    const Canvas* canvas = list.gameObject().GetComponentInParent<Canvas>();
    const float s = canvas ? canvas->scaleFactor() : 1.0f;
    return s > 0.0f ? s : 1.0f;
}

bool Usable(const ScrollRect& list) { return list.isActiveAndEnabled() && UiQuery::IsShown(list); }

void CollectLists(GameObject& object, std::vector<ScrollRect*>& out) {
    if (!object.activeInHierarchy()) return;
    if (auto* list = object.GetComponent<ScrollRect>()) out.push_back(list);
    for (Transform* child : object.transform().children()) CollectLists(child->gameObject(), out);
}

}  // namespace

float UiPointer::DragThreshold() { return 10.0f * std::max(1.0f, Screen::dpi() / 160.0f); }

ScrollRect* UiPointer::ListAt(const Vec2 at) {
    Graphic* const top = UiQuery::RaycastTop(at);
    if (top) {
        for (Transform* t = &top->transform(); t; t = t->parent()) {
            if (auto* list = t->gameObject().GetComponent<ScrollRect>(); list && Usable(*list)) return list;
        }
    }
    // Between a list's entries nothing of the list may catch the hit; a list whose view holds the point
    // still takes it unless something drawn over the list (not its own panel behind it) lies there.
    std::vector<ScrollRect*> lists;
    for (const Canvas* canvas : Canvas::RootCanvases()) CollectLists(canvas->gameObject(), lists);
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
        ScrollRect* list = *it;
        if (!Usable(*list)) continue;
        RectTransform* view = list->viewport.get();
        if (!view) view = list->GetComponent<RectTransform>();
        if (!view || !view->ScreenRect().Contains(at) || !UiQuery::ClipOf(*list).Contains(at)) continue;
        if (!top || list->transform().IsChildOf(top->transform())) return list;
    }
    return nullptr;
}

Selectable* UiPointer::Down(const Vec2 at, const int pointer, const double time) {
    Cancel();
    _pointer = pointer;
    _start = _last = at;
    _lastTime = time;
    _velocity = {0.0f, 0.0f};
    _unsampled = {0.0f, 0.0f};
    _list = ListAt(at);
    Selectable* const target = UiQuery::SelectableAt(at);
    if (target) target->SetPressed(true);
    _pressed = target;
    if (auto* bar = dynamic_cast<Scrollbar*>(target)) {
        // A bar is not a list to drag: the hand holds its handle instead.
        _bar = bar;
        _list = nullptr;
        MoveBar(at);
    }
    return target;
}

void UiPointer::MoveBar(const Vec2 at) {
    Scrollbar* const bar = _bar.get();
    auto* track = bar ? bar->GetComponent<RectTransform>() : nullptr;
    if (!track) return;
    const UiRect r = track->ScreenRect();
    const bool across = bar->direction == Scrollbar::Direction::LeftToRight || bar->direction == Scrollbar::Direction::RightToLeft;
    const float length = across ? r.width : r.height;
    const float handle = length * std::clamp(bar->size, 0.0f, 1.0f);
    const float travel = length - handle;
    if (travel <= 0.0f) return;
    // The handle's middle follows the pointer along the track.
    float value = ((across ? at.x - r.x : at.y - r.y) - handle * 0.5f) / travel;
    if (bar->direction == Scrollbar::Direction::RightToLeft || bar->direction == Scrollbar::Direction::TopToBottom) value = 1.0f - value;
    bar->SetValue(value);
}

void UiPointer::Move(const Vec2 at, const int pointer, const double time) {
    if (pointer != _pointer) return;
    if (_bar) {
        MoveBar(at);
        _last = at;
        return;
    }
    ScrollRect* const list = _list.get();
    if (!list) {
        _last = at;
        return;
    }
    if (!_dragging) {
        if (glm::length(at - _start) < DragThreshold()) return;
        // The hand moves the list: the control under it is let go without a click.
        _dragging = true;
        if (Selectable* const pressed = _pressed.get()) pressed->SetPressed(false);
        _pressed = nullptr;
        list->BeginDrag();
    }
    if (at == _last) return;  // a resting hand keeps the time of its last move
    const float scale = ScaleOf(*list);
    const Vec2 delta = (at - _last) / scale;
    list->Drag(delta);
    // Moves that arrive together (one frame's events share its time) count as one sample.
    _unsampled += delta;
    const double dt = time - _lastTime;
    if (dt > 1e-6) {
        const Vec2 now = _unsampled / static_cast<float>(dt);
        _velocity = _velocity * 0.5f + now * 0.5f;
        _unsampled = {0.0f, 0.0f};
        _lastTime = time;
    }
    _last = at;
}

Selectable* UiPointer::Up(const Vec2 at, const int pointer, const double time) {
    if (pointer != _pointer) return nullptr;
    Selectable* clicked = nullptr;
    if (_dragging) {
        if (ScrollRect* const list = _list.get()) list->EndDrag(time - _lastTime > kRestBeforeRelease ? Vec2{0.0f} : _velocity);
    } else if (Selectable* const pressed = _pressed.get()) {
        pressed->SetPressed(false);
        // A click needs the release on the same control, still usable.
        if (UiQuery::SelectableAt(at) == pressed) {
            clicked = pressed;
            if (!dynamic_cast<InputField*>(pressed)) pressed->Press();
        }
    }
    _pressed = nullptr;
    _list = nullptr;
    _bar = nullptr;
    _pointer = -1;
    _dragging = false;
    return clicked;
}

bool UiPointer::Wheel(const Vec2 at, const Vec2 steps) {
    ScrollRect* const list = ListAt(at);
    if (!list) return false;
    list->Scroll(steps);
    return true;
}

void UiPointer::Cancel() {
    if (Selectable* const pressed = _pressed.get()) pressed->SetPressed(false);
    if (ScrollRect* const list = _list.get(); list && _dragging) list->EndDrag({0.0f, 0.0f});
    _pressed = nullptr;
    _list = nullptr;
    _bar = nullptr;
    _pointer = -1;
    _dragging = false;
}

}  // namespace sa
