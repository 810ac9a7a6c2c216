#pragma once
// The settings panel's sound switch: keeps the sound volume under "AudioGame" (1 on, 0 off).
#include "platform/engine.h"

namespace sa {

class SoundVolumeToggle : public Component {
public:
    void Awake() override;
    void OnToggleChanged(bool isOn);

private:
    void ShowLabel(bool isOn);
};

}  // namespace sa
