#pragma once
// The persisted player record: names, experience, progress-road position, balances and owned
// snakes. Held and changed only through DataManager; stored as compact JSON under "player_data",
// members in this field order.
#include <cstdint>
#include <map>
#include <string>

#include "platform/json_record.h"
#include "profile/SnakeCatalogue.h"

namespace sa {

struct PlayerData {
    std::string facebookId;
    std::string appleId;
    std::string displayName;
    std::string profilePictureUrl;
    std::int32_t exp = 0;
    std::int32_t lastProgressLevel = 0;  // progress-road way points already paid out
    std::int32_t coins = 0;
    std::int32_t eggs = 0;
    // A record read without this member still owns the first snake.
    std::map<std::string, bool> snakesAcquiredDictionary{{std::string(SnakeCatalogue::kFirstSnake), true}};
    std::int32_t lastSpinTimestamp = 0;  // Unix seconds, set by SetTimestampToNow

    // A new record: "Guest-" and a number drawn below the UTC clock's millisecond, owning "armourd".
    static PlayerData DefaultPlayerData();
    // The default name for a given UTC millisecond part (0..999), drawing with the engine's Random.
    static std::string GuestDisplayName(int utcMillisecond);

    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};
SA_JSON_RECORD_DECLARE(PlayerData);

}  // namespace sa
