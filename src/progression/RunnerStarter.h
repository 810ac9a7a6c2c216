#pragma once
// The menu's "RUN" control on the runner track: starts a walk with the experience earned in the
// current level as the bonus, and pays the walk's coins into the player record.
#include <cstdint>

#include "platform/engine.h"
#include "platform/richtext.h"
#include "progression/CoinPayer.h"

namespace sa {

class RunnerAnimation;

class RunnerStarter : public Component, public CoinPayer {
public:
    Ref<RunnerAnimation> runner;
    Ref<Text> coinsTextUI;

    // The bonus a walk gets: the experience inside the current level, in the track's units.
    static float BonusFromExperience(std::int32_t exp);

    void OnRunButtonClickedHandler();
    void AddCoins(std::int32_t p_amount) override;
};

}  // namespace sa
