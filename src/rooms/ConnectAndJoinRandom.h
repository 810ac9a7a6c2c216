#pragma once
// Gets the arena into a room: connects to the rooms service on the first frame, joins any open room
// of the same game version or creates one, takes the stored display name as the nickname, and tells
// the chat client when the room is joined and when the connection ends.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/network.h"

namespace sa {

class ConnectAndJoinRandom : public NetworkBehaviour {
public:
    bool AutoConnect = true;
    std::uint8_t Version = 1;
    std::uint8_t MaxPlayers = 4;
    std::int32_t playerTTL = -1;
    std::function<void(const std::string&, const std::string&)> OnJoinedRoomEvent;
    std::function<void()> OnDisconnectedEvent;

    // The version sent to the rooms service: Version, a full stop, the active scene's build index.
    std::string GameVersion() const;

    // The options of a room this client creates.
    NetRoomOptions RoomOptions() const;

    Task Start() override;
    void ConnectNow();

    void OnConnectedToMaster() override;
    void OnJoinRandomFailed(const std::string& message) override;
    void OnJoinedRoom() override;
    void OnDisconnected(const std::string& cause) override;
};

// The toolkit helper of the arena: spawns this client's one player object when it joins a room.
class PlayerSpawner : public NetworkBehaviour {
public:
    std::string playerTemplate = "Player";
    void OnJoinedRoom() override;
};

}  // namespace sa
