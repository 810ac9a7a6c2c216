#pragma once
// Base of the controls a player presses or edits: the usable flag and the look render shows for the
// pointer (normal, hovered, pressed, disabled).
#include "platform/engine_component.h"

namespace sa {

class Selectable : public Component {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;

    // Interactable, enabled, on an active object, and not locked by a canvas group above.
    bool IsUsable() const;
    State state() const;

    // Pointer feedback from the window layer.
    void SetHovered(bool hovered) { _hovered = hovered; }
    void SetPressed(bool pressed) { _pressed = pressed; }
    bool hovered() const { return _hovered; }
    bool pressed() const { return _pressed; }

    // What a press does (a click, a toggle); the driver and the window layer call it. Does nothing
    // when the control is not usable; answers whether it acted.
    bool Press();

protected:
    virtual void OnPress() {}

private:
    bool _hovered = false;
    bool _pressed = false;
};

}  // namespace sa
