#pragma once
// The menu's "RUN" control on the runner track: starts a walk with the experience earned in the
// current level since the last walk as the bonus, and pays the walk's coins into the player record.
#include <cstdint>

#include "platform/engine.h"
#include "platform/richtext.h"
#include "progression/CoinPayer.h"

namespace sa {

class RunnerAnimation;

class RunnerStarter : public Component, public CoinPayer {
public:
    // The experience total already handed to the runner; kept next to the runner's own keys.
    static constexpr const char* kPaidExp = "runnerPaidExp";

    Ref<RunnerAnimation> runner;
    Ref<Text> coinsTextUI;

    // The bonus a walk gets: the experience inside the current level not yet run, in the track's
    // units. A mark from an earlier level, or above the experience (another record), counts from
    // the start of the current level.
    static float BonusFromExperience(std::int32_t exp, std::int32_t paidExp);

    void OnRunButtonClickedHandler();
    void AddCoins(std::int32_t p_amount) override;
};

}  // namespace sa
