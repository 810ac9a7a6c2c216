/*
 * Keeps a toggle, its label and the stored sound setting in step: Awake loads the setting, and
 * later changes are saved at once.
 */
#include "frontend/SoundVolumeToggle.h"

#include "frontend/SceneNames.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace sa {

void SoundVolumeToggle::Awake() {
    auto* toggle = GetComponent<Toggle>();
    if (!toggle) return;
    // A missing setting counts as on, as does any value above 0.
    const bool on = SettingsStore::GetFloat(keys::kAudioGame, 1.0f) > 0.0f;
    // Set silently and before the listener is added, so loading the setting does not write it
    // back.
    toggle->SetIsOnWithoutNotify(on);
    ShowLabel(on);
    const Ref<SoundVolumeToggle> self = this;
    toggle->onValueChanged.AddListener([self](const bool isOn) {
        if (self) self->OnToggleChanged(isOn);
    });
}

void SoundVolumeToggle::OnToggleChanged(const bool isOn) {
    SettingsStore::SetFloat(keys::kAudioGame, isOn ? 1.0f : 0.0f);
    SettingsStore::Save();
    ShowLabel(isOn);
}

void SoundVolumeToggle::ShowLabel(const bool isOn) {
    // Inactive objects are searched too, so a label that is hidden still gets the right text.
    if (auto* label = UiQuery::LabelOf(gameObject(), true)) label->SetText(isOn ? "SOUND: ON" : "SOUND: OFF");
}

}  // namespace sa
