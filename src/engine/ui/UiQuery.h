#pragma once
// Questions about the UI as a player sees it: what is shown, what lies on top under a point, which
// button a press there reaches. Render, the window layer and the automation driver all ask here, so
// a test presses exactly what a player could.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/UiRect.h"
#include "platform/engine_math.h"

namespace sa {

class Component;
class GameObject;
class Graphic;
class RectTransform;
class Selectable;
class Text;

class UiQuery {
public:
    // Active and enabled under an active canvas, not faded out or made pass-through by a canvas
    // group, and at least partly on the screen and inside the view of every list it scrolls in.
    static bool IsShown(const Component& component);
    // Shown, and for a graphic also visible (colour alpha above 0).
    static bool IsVisible(const Graphic& graphic);
    // Every enabled graphic on an active object, in drawing order (bottom first): canvases by sorting
    // order, then each hierarchy depth first, parents before children, siblings in order.
    static std::vector<Graphic*> GraphicsInDrawOrder();
    // The part of the screen a component may show in: the screen cut by the viewport of every
    // scroll list above it (pixels, origin bottom-left).
    static UiRect ClipOf(const Component& component);
    // The screen rectangles of the view of every enabled scroll list above a component, nearest first.
    static std::vector<UiRect> ScrollViewsAbove(const Component& component);
    // A UI element's screen rectangle cut by its ClipOf, as edges: they cross when none of it shows.
    struct ShownPart {
        float left, right, bottom, top;
        bool IsEmpty() const { return right <= left || top <= bottom; }
        Vec2 Middle() const { return {(left + right) * 0.5f, (bottom + top) * 0.5f}; }
    };
    static ShownPart ShownPartOf(RectTransform& rect);
    // The topmost raycast target under a screen point (pixels, origin bottom-left), or nullptr. A
    // graphic scrolled out of its list's viewport catches nothing.
    static Graphic* RaycastTop(Vec2 screenPoint);
    // The control a press at the point reaches: the top target's own (on it or a parent), if usable.
    static Selectable* SelectableAt(Vec2 screenPoint);

    // "Root/Child/Leaf" by object names.
    static std::string PathOf(const GameObject& object);
    // Objects at a path of names from a root; a leading "**/" matches at any depth. Inactive objects
    // are included when asked, so a caller can tell "hidden" from "missing".
    static std::vector<GameObject*> FindByPath(std::string_view path, bool includeInactive);
    // The label of an object: its own Text, else the first Text below it.
    static Text* LabelOf(const GameObject& object, bool includeInactive = false);
};

}  // namespace sa
