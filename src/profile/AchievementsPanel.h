#pragma once
// The unlock panel: every snake of the catalogue once, for coins or golden eggs, then a select
// button for the ones the player owns.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/richtext.h"
#include "platform/ui.h"

namespace sa {

class MessagePopup;

struct SnakePrice {
    std::int32_t coins = 0;
    std::int32_t eggs = 0;
};

class AchievementsPanel : public Component {
public:
    static constexpr const char* kNotEnoughCoins = "You don't have enough coins to unlock this snake yet!";
    static constexpr const char* kNotEnoughEggs = "You don't have enough golden eggs to unlock this snake yet!";

    Ref<MessagePopup> messagePopup;
    Ref<ScrollRect> snakesSRect;
    Ref<Text> coinsText;
    Ref<Text> eggsText;

    // The price of a snake; free (0 and 0) for an id outside the price list.
    static SnakePrice PriceOf(std::string_view p_snakeId);

    void OnEnable() override;
    void Initialize();
    void RefreshButtons();
    void OnGetButtonClickedHandler(const std::string& p_snakeId);
    void OnSelectButtonClickedHandler(const std::string& p_snakeId);

private:
    void ShowBalances();

    bool _isInitialized = false;
};

}  // namespace sa
