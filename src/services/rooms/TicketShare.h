#pragma once
// Where a node's chat tickets are made known to the chat services of other nodes. Called from the
// shard threads that issue and revoke tickets; must not block them on the network.
#include <string>

namespace sa::rooms {

class TicketShare {
public:
    virtual ~TicketShare() = default;
    virtual void Shared(const std::string& userId, const std::string& ticket) = 0;
    // The ticket is worth nothing any more (a newer one for the same user id stays).
    virtual void Withdrawn(const std::string& userId, const std::string& ticket) = 0;
};

}  // namespace sa::rooms
