#pragma once
// Fades and locks a whole branch of the UI at once: its alpha multiplies into everything below, and
// a group that is not interactable or does not block raycasts makes the buttons below unusable.
#include "platform/engine_component.h"

namespace sa {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the groups above `component` (on its own object and its parents) add up to.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const Component& component);
};

}  // namespace sa
