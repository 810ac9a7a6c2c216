#pragma once
// The rooms service inside the game's process, without sockets: the same rules (RoomsRelay) fed the
// same encoded packets the network would carry, stepped on the caller's thread whenever a client
// polls, on the clock the caller gives (the game's own time, so a run with a fixed step and seed
// repeats exactly). For single-player play and for tests of networked game code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/rooms/RoomsTransport.h"
#include "services/rooms/RoomsServerOptions.h"

namespace sa::rooms {

class LocalRooms {
public:
    // seed: room names and assigned user ids.
    LocalRooms(const RoomsServerOptions& options, uint64_t seed, std::function<int64_t()> clockMs);
    ~LocalRooms();
    LocalRooms(const LocalRooms&) = delete;
    LocalRooms& operator=(const LocalRooms&) = delete;

    // Each transport made is one client connection to this service (it may outlive the service).
    RoomsTransportFactory Transports() const;
    // Delivers what clients flushed to the service, runs its timers and queues its answers; polling
    // a transport does this too.
    void Pump();
    RoomsServerMetrics Metrics() const;
    // Whether the ticket is the one this service gave the user id's live connection (any thread).
    bool ChatTicketValid(const std::string& userId, const std::string& ticket) const;

    struct Core;  // shared with the transports

private:
    std::shared_ptr<Core> _core;
};

}  // namespace sa::rooms
