/*
 * Asks the session's link for the number, and answers -1 without a link or outside a room.
 */
#include "net/view/PlayerNumbering.h"

#include "net/view/Session.h"

namespace sa {

std::int32_t PlayerNumbering::Of(const NetPlayer& player) { return OfActor(player.actorNumber); }

std::int32_t PlayerNumbering::OfActor(std::int32_t actorNumber) {
    const Rooms* link = netview::Session::Get().rooms();
    return link && link->InRoom() ? link->PlayerNumber(actorNumber) : -1;
}

}  // namespace sa
