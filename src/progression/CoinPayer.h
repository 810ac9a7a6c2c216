#pragma once
// Whoever pays the runner's coins into the player record and shows the new balance: the match
// controller in a match, the menu's runner panel in the menu.
#include <cstdint>

namespace sa {

class CoinPayer {
public:
    virtual ~CoinPayer() = default;
    virtual void AddCoins(std::int32_t p_amount) = 0;
};

}  // namespace sa
