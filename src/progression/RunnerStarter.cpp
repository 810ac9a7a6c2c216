/*
 * Turns newly earned experience into a runner walk and takes the walk's coins back through
 * AddCoins, which RunnerAnimation calls by way of CoinPayer.
 */
#include "progression/RunnerStarter.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"
#include "progression/RunnerAnimation.h"

namespace sa {

float RunnerStarter::BonusFromExperience(const std::int32_t exp, const std::int32_t paidExp) {
    if (exp <= 0) return 0.0f;
    const std::int32_t levelStart = exp - exp % 1000;
    // The result stays within 0..999. With exp 2350, a mark of 2100 gives 250, while marks of 1800
    // and 2600 both count from 2000 and give 350.
    const std::int32_t from = paidExp > exp ? levelStart : std::max(levelStart, paidExp);
    return static_cast<float>(exp - from);
}

void RunnerStarter::OnRunButtonClickedHandler() {
    if (!runner) return;
    const std::int32_t exp = DataManager::CurrentExp();
    const float bonus = BonusFromExperience(exp, SettingsStore::GetInt(kPaidExp, 0));
    if (bonus <= 0.0f) {
        log::Info("### OnRunButtonClickedHandler ### No progress since the last run.");
        return;
    }
    // Marked before the walk pays, so a second press while it runs finds nothing new to pay.
    SettingsStore::SetInt(kPaidExp, exp);
    SettingsStore::Save();
    // The bonus, flag and payer are set first, because PlayRunner does nothing without the flag
    // and the walk reads the other two.
    runner->gamePlayBonus = bonus;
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
