#pragma once
// The identity of a bot snake in a match, built by the bot's setup and read by the roster and the
// ranking board; travels as JSON.
#include <cstdint>
#include <string>

#include "platform/json_record.h"

namespace sa {

struct PlayerInfo {
    std::uint8_t id = 0;
    std::uint8_t skinId = 0;  // catalogue index
    std::string nickName;
    std::uint8_t score = 0;
    std::uint8_t length = 0;

    friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};
SA_JSON_RECORD_DECLARE(PlayerInfo);

}  // namespace sa
