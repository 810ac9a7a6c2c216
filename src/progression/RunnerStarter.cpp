#include "progression/RunnerStarter.h"

#include "profile/DataManager.h"
#include "progression/RunnerAnimation.h"

namespace sa {

float RunnerStarter::BonusFromExperience(const std::int32_t exp) {
    return static_cast<float>(exp < 0 ? 0 : exp % 1000);
}

void RunnerStarter::OnRunButtonClickedHandler() {
    if (!runner) return;
    runner->gamePlayBonus = BonusFromExperience(DataManager::CurrentExp());
    runner->playRunner = true;
    runner->SetGameManagerReference(this);
    runner->PlayRunner();
}

void RunnerStarter::AddCoins(const std::int32_t p_amount) {
    DataManager::AddCoins(p_amount);
    DataManager::SaveLocalPlayerData();
    if (coinsTextUI) coinsTextUI->SetText(std::to_string(DataManager::CurrentCoins()));
}

}  // namespace sa
