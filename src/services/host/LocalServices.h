#pragma once
// The game services a program runs for its own player when no server is configured: the rooms
// service in this process without sockets (every message still through the wire codec, stepped on
// the main thread on the engine's clock, so a fixed-step run with the same seed repeats), and the
// chat service on 127.0.0.1 on an ephemeral port. Start() hands them to Network for connects with no
// rooms.address. The program starts them (apps/), never the client library.
#include <cstdint>
#include <memory>
#include <string>

#include "services/chat/ChatServer.h"
#include "services/rooms/LocalRooms.h"

namespace sa {

class LocalServices {
public:
    LocalServices() = default;
    ~LocalServices();  // stops
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    // seed: the rooms service's room names and assigned user ids. withChat false: rooms only (the
    // chat service is the one part on a socket and its own thread). False, logged, when chat cannot bind.
    bool Start(std::uint64_t seed, bool withChat = true);
    // Stops both and takes them back from Network.
    void Stop();
    bool Running() const { return _rooms != nullptr; }

    rooms::LocalRooms* Rooms() const { return _rooms.get(); }
    std::uint16_t ChatPort() const { return _chat.Port(); }
    const std::string& AppId() const { return _appId; }

private:
    std::unique_ptr<rooms::LocalRooms> _rooms;
    chat::ChatServer _chat;
    std::string _appId;
};

}  // namespace sa
