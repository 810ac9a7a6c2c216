/*
 * Switches a toggle and, when it turns on, turns off its group's others under the same parent.
 */
#include "engine/ui/Button.h"

#include "platform/engine_gameobject.h"

namespace sa {

void Toggle::SetIsOn(const bool on) {
    if (on == _isOn) return;
    _isOn = on;
    if (on && group != 0) {
        if (const Transform* parent = transform().parent()) {
            for (const Transform* sibling : parent->children()) {
                for (Toggle* other : sibling->gameObject().GetComponents<Toggle>()) {
                    // Switching off skips the group search, so this recursion is one level deep;
                    // the others' events come before this one's.
                    if (other != this && other->group == group && other->isOn()) other->SetIsOn(false);
                }
            }
        }
    }
    onValueChanged.Invoke(_isOn);
}

}  // namespace sa
