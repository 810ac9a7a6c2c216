/*
 * Answers what is shown, what lies under a point and which objects a path names, by walking the
 * scene tree afresh on each call. GraphicsInDrawOrder flattens the canvases, RaycastTop reads that
 * list from the end, and SelectableAt turns the hit into a control. Visibility, raycasts and press
 * points share ClipOf, so they agree on what a scrolling list cuts off. Results are plain pointers
 * that do not keep their objects alive.
 */
#include "engine/ui/UiQuery.h"

#include <algorithm>

#include "engine/ObjectPath.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_scene.h"

namespace sa {
namespace {

UiRect ScreenBounds() { return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

// A parent goes in before its children, so children count as drawn over it. An inactive object
// drops its whole subtree; a disabled graphic drops only itself.
void Collect(const GameObject& object, std::vector<Graphic*>& out) {
    if (!object.activeInHierarchy()) return;
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (g->enabled()) out.push_back(g);
    }
    for (const Transform* child : object.transform().children()) Collect(child->gameObject(), out);
}

// The object must match the part at index exactly, so the path is anchored where the walk starts.
// Same-named siblings are all followed, which is how one path gives several matches. Parts must
// not be empty.
void MatchFrom(GameObject& object, const std::vector<std::string_view>& parts, const std::size_t index,
               const bool includeInactive, std::vector<GameObject*>& out) {
    if (!includeInactive && !object.activeInHierarchy()) return;
    if (object.name() != parts[index]) return;
    if (index + 1 == parts.size()) {
        out.push_back(&object);
        return;
    }
    for (Transform* child : object.transform().children()) {
        MatchFrom(child->gameObject(), parts, index + 1, includeInactive, out);
    }
}

// Tries each object in the tree as the path's start: "List/Item" is found under "Menu/List/Item"
// as well as at a root.
void MatchAnyDepth(GameObject& object, const std::vector<std::string_view>& parts, const bool includeInactive,
                   std::vector<GameObject*>& out) {
    if (!includeInactive && !object.activeInHierarchy()) return;
    MatchFrom(object, parts, 0, includeInactive, out);
    for (Transform* child : object.transform().children()) MatchAnyDepth(child->gameObject(), parts, includeInactive, out);
}

}  // namespace

bool UiQuery::IsShown(const Component& component) {
    if (!component.isActiveAndEnabled()) return false;
    const Canvas* canvas = component.gameObject().GetComponentInParent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) return false;
    const auto group = CanvasGroup::EffectOn(component);
    // A group that lets hits pass through counts as not shown even if it is drawn, because a
    // player could not press anything in it.
    if (group.alpha <= 0.0f || !group.blocksRaycasts) return false;
    auto* rect = component.GetComponent<RectTransform>();
    if (!rect) return true;
    const UiRect r = rect->ScreenRect();
    // Scrolled out of its list's view is as hidden as off the screen.
    return r.width > 0.0f && r.height > 0.0f && r.Overlaps(ClipOf(component));
}

bool UiQuery::IsVisible(const Graphic& graphic) { return graphic.color.a > 0.0f && IsShown(graphic); }

std::vector<Graphic*> UiQuery::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    for (const Canvas* canvas : Canvas::RootCanvases()) Collect(canvas->gameObject(), out);
    return out;
}

std::vector<UiRect> UiQuery::ScrollViewsAbove(const Component& component) {
    std::vector<UiRect> views;
    // Starts at the parent, so a list is not clipped by its own view. Views come out nearest
    // first.
    for (const Transform* t = component.transform().parent(); t != nullptr; t = t->parent()) {
        const ScrollRect* const scroll = t->gameObject().GetComponent<ScrollRect>();
        if (scroll == nullptr || !scroll->enabled()) continue;
        RectTransform* view = scroll->viewport.get();
        if (view == nullptr) view = scroll->GetComponent<RectTransform>();
        if (view == nullptr) continue;
        views.push_back(view->ScreenRect());
    }
    return views;
}

UiRect UiQuery::ClipOf(const Component& component) {
    UiRect clip = ScreenBounds();
    for (const UiRect& v : ScrollViewsAbove(component)) {
        const float left = std::max(clip.x, v.x);
        const float bottom = std::max(clip.y, v.y);
        const float right = std::min(clip.Right(), v.Right());
        const float top = std::min(clip.Top(), v.Top());
        // On an 800 by 600 screen, a view covering x 100 to 300 and y 50 to 250 leaves {100, 50,
        // 200, 200}. Views that do not meet give a size of zero, never a negative one.
        clip = {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
    }
    return clip;
}

UiQuery::ShownPart UiQuery::ShownPartOf(RectTransform& rect) {
    const UiRect r = rect.ScreenRect();
    const UiRect clip = ClipOf(rect);
    // The edges are not clamped: a rectangle from x 0 to 50 against a clip starting at 100 gives
    // left 100 and right 50. The middle means something only once the rectangle is known to be
    // shown.
    return {std::max(r.x, clip.x), std::min(r.Right(), clip.Right()), std::max(r.y, clip.y), std::min(r.Top(), clip.Top())};
}

Graphic* UiQuery::RaycastTop(const Vec2 screenPoint) {
    const auto graphics = GraphicsInDrawOrder();
    // What is drawn last lies on top, so the first hit from the end wins.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        const auto group = CanvasGroup::EffectOn(*g);
        // A faded-out or pass-through group lets hits fall through to what lies below.
        if (group.alpha <= 0.0f || !group.blocksRaycasts) continue;
        RectTransform* rect = g->rectTransform();
        // The clip test keeps a row scrolled out of its list from catching hits where its
        // rectangle still lies.
        if (rect && rect->ScreenRect().Contains(screenPoint) && ClipOf(*g).Contains(screenPoint)) return g;
    }
    return nullptr;
}

Selectable* UiQuery::SelectableAt(const Vec2 screenPoint) {
    Graphic* top = RaycastTop(screenPoint);
    if (!top) return nullptr;
    Selectable* control = top->gameObject().GetComponentInParent<Selectable>();
    // An unusable control gives null, and the search does not go on to what lies beneath it.
    return control && control->IsUsable() ? control : nullptr;
}

std::string UiQuery::PathOf(const GameObject& object) { return ObjectPath::Of(object); }

std::vector<GameObject*> UiQuery::FindByPath(std::string_view path, const bool includeInactive) {
    bool anyDepth = false;
    // With this prefix the rest of the path may start at any depth; without it, the first part
    // must name a root object.
    if (path.starts_with("**/")) {
        anyDepth = true;
        path.remove_prefix(3);
    }
    const auto parts = ObjectPath::Split(path);
    std::vector<GameObject*> out;
    if (parts.empty()) return out;
    // Matches from the active scene come first, which matters to callers that take the first one.
    for (const Scene& scene : {SceneManager::GetActiveScene(), SceneManager::KeptScene()}) {
        if (!scene.IsValid()) continue;
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            GameObject* object = root.get();
            if (!object) continue;
            if (anyDepth) MatchAnyDepth(*object, parts, includeInactive, out);
            else MatchFrom(*object, parts, 0, includeInactive, out);
        }
    }
    return out;
}

Text* UiQuery::LabelOf(const GameObject& object, const bool includeInactive) {
    // The object's own label wins; includeInactive affects only the search below it.
    if (Text* own = object.GetComponent<Text>()) return own;
    return object.GetComponentInChildren<Text>(includeInactive);
}

}  // namespace sa
