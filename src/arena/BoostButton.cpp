/*
 * Switches IsBoosting on or off for PlayerControl::Mine, and does nothing while that is unset.
 */
#include "arena/BoostButton.h"

#include "arena/PlayerControl.h"

namespace sa {

void BoostButton::Boost() {
    if (PlayerControl::Mine) PlayerControl::Mine->IsBoosting = true;
}

void BoostButton::UnBoost() {
    if (PlayerControl::Mine) PlayerControl::Mine->IsBoosting = false;
}

}  // namespace sa
