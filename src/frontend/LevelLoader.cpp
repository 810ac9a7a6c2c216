#include "frontend/LevelLoader.h"

#include "frontend/LoadingScreen.h"
#include "frontend/SceneLoading.h"
#include "frontend/SceneNames.h"
#include "platform/ads.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"

namespace sa {

void LevelLoader::OnPlayButtonClickedHandler() {
    // A banner that becomes ready during the load must not show itself over the match.
    Ads::HideBanner();
    Ads::OnBannerReady() = nullptr;
    const PlayerData* const record = DataManager::CurrentPlayerData();
    SettingsStore::SetString(keys::kDisplayName, record ? record->displayName : std::string());
    SettingsStore::Save();
    LoadingScreen::ToggleScreen(true);
    StartTask(LoadSceneHeldBack(scenes::kMatch, kLogPrefix));
}

}  // namespace sa
