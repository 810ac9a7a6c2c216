/*
 * Runs a rooms server on loopback with port 0, so the system picks a free port that Address reads
 * back after Start.
 */
#include "services/rooms/EmbeddedRooms.h"

#include <fmt/format.h>

namespace sa::rooms {

bool EmbeddedRooms::Start(const std::string& appId) {
    RoomsServerOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.appId = appId;
    options.maxPeers = 64;
    return _server.Start(options);
}

std::string EmbeddedRooms::Address() const { return fmt::format("127.0.0.1:{}", _server.Port()); }

}  // namespace sa::rooms
