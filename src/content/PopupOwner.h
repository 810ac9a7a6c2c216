#pragma once
// On a panel whose popup lives on the menu canvas (so its shade covers the top rows too): hides the
// popup whenever the panel is hidden, so a shade that takes every press never outlives its panel.
#include "platform/engine.h"

namespace sa::content {

class PopupOwner : public Component {
public:
    Ref<GameObject> popup;

    void OnDisable() override {
        if (popup && !popup->isDestroying()) popup->SetActive(false);
    }
};

}  // namespace sa::content
