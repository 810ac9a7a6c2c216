// The stored JSON form of the player record, on its own so the record decoder builds without the
// engine (the fuzz build links just this).
#include "platform/json.h"
#include "profile/PlayerData.h"

namespace sa {

SA_JSON_RECORD(PlayerData, facebookId, appleId, displayName, profilePictureUrl, exp, lastProgressLevel, coins, eggs,
               snakesAcquiredDictionary, lastSpinTimestamp)

}  // namespace sa
