/*
 * Sells snakes for coins or eggs and lets the player select an owned one. The first enabling binds
 * the buttons of the list entries; every enabling then refreshes what the entries and balance
 * labels show. The click handlers change the player's state through DataManager and redraw from
 * it, so the panel keeps no copy that could go out of date.
 */
#include "profile/AchievementsPanel.h"

#include <array>
#include <utility>

#include "frontend/MessagePopup.h"
#include "profile/DataManager.h"
#include "profile/SnakeListEntries.h"

namespace sa {

// Searches the fixed list in order. Each listed price uses one currency and leaves the other at 0:
// donut costs 30000 coins and 0 eggs.
SnakePrice AchievementsPanel::PriceOf(const std::string_view p_snakeId) {
    static constexpr std::array<std::pair<std::string_view, SnakePrice>, 29> kPrices{{
        {"astral", {5000, 0}},      {"caterpillar", {15000, 0}}, {"donut", {30000, 0}},   {"green", {50000, 0}},
        {"jormungundr", {0, 1}},    {"lava", {0, 1}},            {"lazy_bird", {0, 1}},   {"pizza", {0, 1}},
        {"rainbow", {0, 1}},        {"skeleton", {0, 1}},        {"spectral", {0, 1}},    {"spiky", {0, 1}},
        {"turtle", {0, 1}},         {"zombie", {0, 1}},          {"clown", {0, 2}},       {"cop", {0, 2}},
        {"cyberpunk", {0, 2}},      {"native_brave", {0, 2}},    {"ninja", {0, 2}},       {"lamborghini", {0, 3}},
        {"mr_snake", {0, 3}},       {"origami", {0, 3}},         {"pirate", {0, 3}},      {"pumpkin", {0, 3}},
        {"steampunk", {0, 3}},      {"sword", {0, 3}},           {"taco", {0, 3}},        {"toy", {0, 3}},
        {"warrior", {0, 3}},
    }};
    for (const auto& [id, price] : kPrices)
        if (id == p_snakeId) return price;
    return {};
}

void AchievementsPanel::OnEnable() {
    if (!_isInitialized) Initialize();
    RefreshButtons();
    // The balance labels start out current rather than at their authored value.
    ShowBalances();
}

void AchievementsPanel::ShowBalances() {
    if (coinsText) coinsText->SetText(std::to_string(DataManager::CurrentCoins()));
    if (eggsText) eggsText->SetText(std::to_string(DataManager::CurrentEggs()));
}

void AchievementsPanel::Initialize() {
    // Later openings skip the binding, so only the display is refreshed then.
    _isInitialized = true;
    const Ref<AchievementsPanel> self = this;
    SnakeListEntries::ForEach(snakesSRect, [self](GameObject& entry, const std::string& id) {
        // The handler runs long after this walk, so it holds its own copy of the id, and it tests
        // the panel reference at each click.
        SnakeListEntries::Bind(entry, "GetButton", [self, id] {
            if (self) self->OnGetButtonClickedHandler(id);
        });
        SnakeListEntries::Bind(entry, "SelectButton", [self, id] {
            if (self) self->OnSelectButtonClickedHandler(id);
        });
    });
}

void AchievementsPanel::RefreshButtons() {
    const std::string selected = DataManager::CurrentSelectedSnake();
    SnakeListEntries::ForEach(snakesSRect, [&selected](GameObject& entry, const std::string& id) {
        // Ownership decides the whole entry: cost and GetButton for a snake still to be bought,
        // SelectButton for an owned one, so the two buttons are never both switched on.
        const bool owned = DataManager::IsSnakeAcquired(id);
        SnakeListEntries::SetShown(entry, "Background/cost", !owned);
        SnakeListEntries::SetShown(entry, "GetButton", !owned);
        SnakeListEntries::SetShown(entry, "SelectButton", owned);
        if (owned) SnakeListEntries::RefreshSelectButton(entry, id, selected);
    });
}

void AchievementsPanel::OnGetButtonClickedHandler(const std::string& p_snakeId) {
    const SnakePrice price = PriceOf(p_snakeId);
    // Both balances are checked before anything is deducted, so a refused purchase changes
    // nothing. With 20000 coins, caterpillar at 15000 passes and donut at 30000 is refused.
    if (DataManager::CurrentCoins() < price.coins) {
        if (messagePopup) messagePopup->Show(kNotEnoughCoins, nullptr);
        return;
    }
    if (DataManager::CurrentEggs() < price.eggs) {
        if (messagePopup) messagePopup->Show(kNotEnoughEggs, nullptr);
        return;
    }
    DataManager::AddCoins(-price.coins);
    DataManager::AddEggs(-price.eggs);
    DataManager::AcquireSnake(p_snakeId);
    // One save after all three changes, so the payment and the new snake are written together.
    DataManager::SaveLocalPlayerData();
    ShowBalances();
    RefreshButtons();
}

void AchievementsPanel::OnSelectButtonClickedHandler(const std::string& p_snakeId) {
    DataManager::SetSelectedSnake(p_snakeId);
    // Refreshes the whole list, because the entry selected before has to change along with the new
    // one.
    RefreshButtons();
}

}  // namespace sa
