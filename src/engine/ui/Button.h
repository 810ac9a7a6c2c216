#pragma once
// A push button: pressing it raises onClick.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace sa {

class Button : public Selectable {
public:
    UiEvent<> onClick;

protected:
    void OnPress() override { onClick.Invoke(); }
};

// An on/off switch: pressing it flips isOn and raises onValueChanged with the new value. Toggles of
// one group keep at most one on.
class Toggle : public Selectable {
public:
    UiEvent<bool> onValueChanged;
    int group = 0;  // 0: no group; toggles under one parent sharing a group number exclude each other

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    // Sets the value without raising onValueChanged.
    void SetIsOnWithoutNotify(bool on) { _isOn = on; }

protected:
    void OnPress() override { SetIsOn(!_isOn); }

private:
    bool _isOn = false;
};

}  // namespace sa
