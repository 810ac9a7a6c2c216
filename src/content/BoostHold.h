#pragma once
// Binds the boost button's press and release to BoostButton's Boost and UnBoost.
#include "arena/BoostButton.h"
#include "platform/ui.h"

namespace sa {

class BoostHold : public Component {
public:
    void Update() override {
        const auto* button = GetComponent<Button>();
        auto* boost = GetComponent<BoostButton>();
        if (!button || !boost) return;
        const bool pressed = button->pressed();
        if (pressed && !_wasPressed) boost->Boost();
        if (!pressed && _wasPressed) boost->UnBoost();
        _wasPressed = pressed;
    }

private:
    bool _wasPressed = false;
};

}  // namespace sa
