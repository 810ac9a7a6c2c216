#pragma once
// The rooms service inside the game process, for play with no server configured: the same server
// code on 127.0.0.1 with an ephemeral port, on its own thread.
#include <string>
#include <vector>

#include "services/rooms/RoomsServer.h"

namespace sa::rooms {

class EmbeddedRooms {
public:
    // Starts the service for this app id; false when it could not bind.
    bool Start(const std::string& appId);
    void Stop() { _server.Stop(); }
    // "127.0.0.1:port", for RoomsSettings::address.
    std::string Address() const;
    RoomsServer& Server() { return _server; }

private:
    RoomsServer _server;
};

}  // namespace sa::rooms
