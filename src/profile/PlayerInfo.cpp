/*
 * Defines the JSON form of PlayerInfo from its five members.
 */
#include "profile/PlayerInfo.h"

#include "platform/json.h"

namespace sa {

SA_JSON_RECORD(PlayerInfo, id, skinId, nickName, score, length)

}  // namespace sa
