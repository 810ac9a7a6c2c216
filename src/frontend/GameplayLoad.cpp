/*
 * Polls once per frame until the isSet callback exists and returns true, hides the object two
 * levels up, and only then calls onReady.
 */
#include "frontend/GameplayLoad.h"

#include "core/Log.h"

namespace sa {

void GameplayLoad::OnLoadFinished() {
    log::Info("[MP] Finished loading screen...");
    StartTask(_Load());
}

Task GameplayLoad::_Load() {
    while (!Local().isSet || !Local().isSet()) co_await NextFrame{};
    if (Transform* parent = transform().parent()) {
        if (Transform* display = parent->parent()) display->gameObject().SetActive(false);
    }
    if (Local().onReady) Local().onReady();
}

}  // namespace sa
