/*
 * Keeps one overlay reachable through a static reference, so callers can raise or drop it without
 * holding the component. Awake must have run first; until then ToggleScreen only logs an error and
 * IsShown is false.
 */
#include "frontend/LoadingScreen.h"

#include "core/Log.h"

namespace sa {

Ref<LoadingScreen> LoadingScreen::_instance;

void LoadingScreen::Awake() {
    _instance = this;
    if (Transform* overlay = transform().Find("LoadingScreen")) loadingScreenGObj = &overlay->gameObject();
    DontDestroyOnLoad(gameObject());
}

void LoadingScreen::OnDestroy() {
    // An older instance destroyed after a newer one took over must not clear the newer one's
    // reference.
    if (_instance.get() == this) _instance = nullptr;
}

void LoadingScreen::ToggleScreen(const bool isEnabled) {
    LoadingScreen* const self = _instance.get();
    if (!self || !self->loadingScreenGObj) {
        log::Error("!!! ToggleScreen ERROR !!! There is no loading overlay");
        return;
    }
    self->loadingScreenGObj->SetActive(isEnabled);
    if (!isEnabled) return;
    // The authored list is never empty; an empty one simply keeps the label as it is.
    if (self->randomTexts.empty() || !self->RandomText) return;
    // The size is the upper bound and the result is used directly as an index, so this relies on
    // the range excluding its end.
    const int index = Random::Range(0, static_cast<int>(self->randomTexts.size()));
    self->RandomText->SetText(self->randomTexts[static_cast<std::size_t>(index)]);
}

bool LoadingScreen::IsShown() {
    const LoadingScreen* const self = _instance.get();
    return self && self->loadingScreenGObj && self->loadingScreenGObj->activeInHierarchy();
}

}  // namespace sa
