#pragma once
// The proof that a chat connection belongs to a rooms connection: the rooms service gives every
// welcomed peer a random ticket for its user id, and the chat service beside it accepts that user id
// only with that ticket, so nobody can chat as another player. Shared by the two services' threads.
#include <mutex>
#include <string>
#include <unordered_map>

#include "services/rooms/TicketShare.h"

namespace sa::rooms {

// 128 bits from the system's random source, as hex: the service's tickets and tokens.
std::string NewSecret();

class ChatTickets {
public:
    // Tickets from now on are also made known to other nodes through `share` (may be null).
    void ShareWith(TicketShare* share) { _share = share; }
    // A new ticket for the user id, replacing any earlier one.
    std::string Issue(const std::string& userId);
    // The user's rooms connection ended: its ticket is worth nothing any more.
    void Revoke(const std::string& userId);
    void Clear();
    bool Valid(const std::string& userId, const std::string& ticket) const;

private:
    mutable std::mutex _mutex;
    std::unordered_map<std::string, std::string> _byUser;
    TicketShare* _share = nullptr;
};

}  // namespace sa::rooms
