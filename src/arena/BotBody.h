#pragma once
// What a bot's snake is to the match's own snakes: a body whose touch kills, whatever its state. The
// world's bots derive from it, so a head can tell a bot's body from a human's without knowing bots.
#include "platform/network.h"

namespace sa {

class BotBody : public NetworkBehaviour {
protected:
    BotBody() = default;
    BotBody(const BotBody&) = default;
};

}  // namespace sa
