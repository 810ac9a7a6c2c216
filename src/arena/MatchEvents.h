#pragma once
// The match's own events between its areas (the snakes, the world population, the roster and the
// ranking board): whoever raises one does not need to know who keeps the score.
#include <cstdint>
#include <string>

#include "arena/PlayerControl.h"

#include "platform/ui.h"
#include "profile/PlayerInfo.h"

namespace sa {

struct MatchEvents {
    // A snake ate one piece here: its ranking key (a human's user id, or a bot's "bot_" key).
    static inline UiEvent<const std::string&> FoodEaten;
    // A human's snake ate the piece with this view id here (the field counts off a zone's piece).
    static inline UiEvent<std::uint32_t> PieceEaten;
    // A human's controller has its details: the owner's user id, the controller, the details.
    static inline UiEvent<const std::string&, PlayerControl&, const PlayerControl::PlayerData&> SnakeRegistered;
    // The local player is credited with one kill.
    static inline UiEvent<> Kill;
    // A bot came into the match or left it (its board entry follows).
    static inline UiEvent<const PlayerInfo&> BotAdded;
    static inline UiEvent<const PlayerInfo&> BotRemoved;
};

}  // namespace sa
