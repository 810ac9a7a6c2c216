/*
 * Computes how a canvas scales to the screen and keeps a registry of canvases, from which the root
 * ones are listed in drawing order. Canvases enter the registry on Awake and leave on OnDestroy.
 * The scale is worked out from the current screen on each call, so nothing needs refreshing after
 * a resize.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/ui/Screen.h"
#include "engine/ui/UiRect.h"
#include "platform/engine_gameobject.h"

namespace sa {
namespace {

// Canvases in the order they woke; dead references are pruned when read.
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

}  // namespace

Vec2 Canvas::activeReference() const {
    // Both sides must be positive; a half-filled portrait size falls back to the normal reference.
    const bool ownPortrait = portraitReferenceResolution.x > 0.0f && portraitReferenceResolution.y > 0.0f;
    return Screen::portrait() && ownPortrait ? portraitReferenceResolution : referenceResolution;
}

float Canvas::scaleFactor() const {
    const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    switch (scaleMode) {
        case ScaleMode::ConstantPixelSize: return 1.0f;
        case ScaleMode::Expand: return CanvasExpandFactor(screen, activeReference());
        case ScaleMode::ScaleWithScreenSize: break;
    }
    return CanvasScaleFactor(screen, activeReference(), matchWidthOrHeight);
}

Vec2 Canvas::size() const {
    const float scale = scaleFactor();
    // At scale 0.5, a 1080 x 1920 screen is 2160 x 3840 canvas units.
    return {static_cast<float>(Screen::width()) / scale, static_cast<float>(Screen::height()) / scale};
}

void Canvas::Awake() {
    auto& registry = Registry();
    // Guards against a repeated Awake, which would list the canvas twice.
    if (std::none_of(registry.begin(), registry.end(), [this](const Ref<Canvas>& c) { return c == this; })) {
        registry.emplace_back(this);
    }
}

void Canvas::OnDestroy() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c == this; });
}

bool Canvas::IsRoot() const {
    const Transform* parent = transform().parent();
    // The search starts at the parent, since starting here would find this canvas itself.
    return !parent || parent->gameObject().GetComponentInParent<Canvas>(true) == nullptr;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    auto& registry = Registry();
    // Must come before the loop, which uses each reference without checking it.
    std::erase_if(registry, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> roots;
    for (const auto& ref : registry) {
        Canvas* canvas = ref.get();
        if (canvas->isActiveAndEnabled() && canvas->IsRoot()) roots.push_back(canvas);
    }
    // Stability keeps waking order among equals: orders 1, 0, 1 give the second canvas, then the
    // first, then the third.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

}  // namespace sa
