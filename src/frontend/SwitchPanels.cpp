/*
 * Awake subscribes OnToggleClick to the Toggle on its own object; each change then activates one
 * object and deactivates the other, skipping unset ones.
 */
#include "frontend/SwitchPanels.h"

#include "platform/ui.h"

namespace sa {

void SwitchPanels::Awake() {
    if (auto* toggle = GetComponent<Toggle>()) {
        const Ref<SwitchPanels> self = this;
        toggle->onValueChanged.AddListener([self](const bool on) {
            if (self) self->OnToggleClick(on);
        });
    }
}

void SwitchPanels::OnToggleClick(const bool isActive) {
    if (Menu) Menu->SetActive(isActive);
    if (Panel) Panel->SetActive(!isActive);
}

}  // namespace sa
