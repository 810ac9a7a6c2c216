/*
 * Folds the enabled groups from a component's own object up through its parents into one effect:
 * alphas multiply, and each flag stays true only if all of them allow it.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/engine_gameobject.h"

namespace sa {

CanvasGroup::Effect CanvasGroup::EffectOn(const Component& component) {
    Effect effect;
    for (const Transform* t = &component.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            effect.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
            effect.interactable = effect.interactable && group->interactable;
            effect.blocksRaycasts = effect.blocksRaycasts && group->blocksRaycasts;
            // Only noted here, so the remaining groups on this same object still count before the
            // climb ends.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) break;
    }
    return effect;
}

}  // namespace sa
