/*
 * Resets and saves the progress key before the wait, so the stored value is already zero when the
 * menu scene loads.
 */
#include "frontend/SplashScreenManager.h"

#include "frontend/LoadingScreen.h"
#include "frontend/SceneNames.h"
#include "platform/settings_store.h"

namespace sa {

Task SplashScreenManager::Start() {
    SettingsStore::SetInt(keys::kLoadProgressScene, 0);
    SettingsStore::Save();
    LoadingScreen::ToggleScreen(true);
    co_await Seconds{kSplashSeconds};
    SceneManager::LoadScene(scenes::kMainMenu);
}

}  // namespace sa
