/*
 * Walks the children once with a running offset y, pinning each entry's top edge at -y, then gives
 * the list the final offset as its height. Inactive, dying or non-UI children take no space.
 */
#include "engine/ui/ListLayout.h"

#include "engine/ui/RectTransform.h"
#include "platform/engine_gameobject.h"

namespace sa {

void ListLayout::Rebuild() {
    auto* list = GetComponent<RectTransform>();
    if (!list) return;
    float y = paddingTop;
    bool any = false;
    for (Transform* child : transform().children()) {
        GameObject& entry = child->gameObject();
        if (!entry.activeSelf() || entry.isDestroying()) continue;
        auto* rect = entry.GetComponent<RectTransform>();
        if (!rect) continue;
        if (any) y += spacing;
        any = true;
        rect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        rect->pivot = {0.5f, 1.0f};
        rect->sizeDelta.x = -2.0f * paddingSides;
        rect->SetAnchoredPosition({0.0f, -y});
        y += rect->sizeDelta.y;
    }
    // With default spacing, entries 20 and 30 tall sit at -4 and -28, and the height becomes 62.
    y += paddingBottom;
    // The list's own height: its anchors span no height, so the size is the height.
    list->sizeDelta.y = y - list->size().y + list->sizeDelta.y;
}

}  // namespace sa
