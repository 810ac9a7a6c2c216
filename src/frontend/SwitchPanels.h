#pragma once
// A toggle that flips between two objects: on shows Menu, off shows Panel.
#include "platform/engine.h"

namespace sa {

class SwitchPanels : public Component {
public:
    Ref<GameObject> Menu;
    Ref<GameObject> Panel;

    void Awake() override;
    void OnToggleClick(bool isActive);
};

}  // namespace sa
