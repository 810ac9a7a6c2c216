#pragma once
// The rooms service on the network: an ENet host on its own thread that feeds its peers' packets to
// the service's rules (RoomsRelay) and delivers what they answer. Used by the server program.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/RoomsServerOptions.h"

namespace sa::rooms {

class RoomsServer {
public:
    RoomsServer();
    ~RoomsServer();
    RoomsServer(const RoomsServer&) = delete;
    RoomsServer& operator=(const RoomsServer&) = delete;

    // Binds and starts the service thread; false (and a log line) when the address cannot be bound.
    bool Start(const RoomsServerOptions& options);
    // Disconnects every peer and ends the thread; safe to call twice.
    void Stop();
    bool Running() const;
    uint16_t Port() const;
    RoomsServerMetrics Metrics() const;
    // Whether the ticket is the one this service gave the user id's live connection.
    bool ChatTicketValid(const std::string& userId, const std::string& ticket) const;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace sa::rooms
