/*
 * Decides whether a control can be used and which look it shows. The order of checks puts Disabled
 * above Pressed and Pressed above Highlighted.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"

namespace sa {

bool Selectable::IsUsable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    return CanvasGroup::EffectOn(*this).interactable;
}

Selectable::State Selectable::state() const {
    if (!IsUsable()) return State::Disabled;
    if (_pressed) return State::Pressed;
    if (_hovered) return State::Highlighted;
    return State::Normal;
}

bool Selectable::Press() {
    if (!IsUsable()) return false;
    OnPress();
    return true;
}

}  // namespace sa
