/*
 * Times the loading display, then waits for PlayerControl::Mine before it hides the display and
 * calls OnReady.
 */
#include "content/GameplayLoad.h"

#include "arena/PlayerControl.h"
#include "core/Log.h"

namespace sa {

void GameplayLoad::OnLoadFinished() {
    log::Info("[MP] Finished loading screen...");
    StartTask(_Load());
}

Task GameplayLoad::_Load() {
    co_await Until{[] { return static_cast<bool>(PlayerControl::Mine); }};
    // The display is this object's grandparent; if either level is absent, OnReady still runs.
    if (Transform* parent = transform().parent())
        if (Transform* display = parent->parent()) display->gameObject().SetActive(false);
    PlayerControl::Mine->OnReady();
}

Task GameplayLoadDisplay::Start() {
    co_await Seconds{seconds};
    if (load) load->OnLoadFinished();
}

}  // namespace sa
