#pragma once
// The rooms network as the game calls it, like the engine's own static services: connect, get into a
// room, spawn and destroy replicated objects from templates, call RPCs, and read the room's state.
// Received traffic is delivered at the start of each frame, before the fixed steps; what a frame
// produced is sent after it, and observed views stream at the network tick rate.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/rooms/RoomsTransport.h"
#include "net/view/NetTypes.h"
#include "net/view/NetworkView.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_math.h"

namespace sa {

class DeploymentSettings;

// The chat service running beside an embedded rooms service, and the app id both admit.
struct EmbeddedChatService {
    std::string host;
    std::uint16_t port = 0;
    std::string appId;
};

// A rooms service the program runs in its own process (see LocalServices): how to reach it, the app
// id it admits, and the chat service beside it, if any.
struct LocalRoomsService {
    RoomsTransportFactory transports;
    std::string appId;
    std::optional<EmbeddedChatService> chat;
};

class Network {
public:
    // Reads the deployment settings: rooms.address ("host:port"; none: embedded mode), rooms.app_id
    // (needed with an address), rooms.send_rate (network ticks per second, 20 by default).
    static void Configure(const DeploymentSettings& settings);
    // Only clients of the same game version meet.
    static void SetGameVersion(std::string version);
    static const std::string& GameVersion();
    // Connects with the configured settings; with no address, to the local service the program set
    // with UseLocalService. False when the connect cannot start (no address and no local service).
    static bool ConnectUsingSettings();
    // The rooms service this program runs itself, for connects with no address (none: forget it).
    static void UseLocalService(std::optional<LocalRoomsService> service);
    static void Disconnect();
    // Joins a random open room of the same game version, or creates one with these options.
    static void JoinRandomRoom();
    static void JoinRandomOrCreateRoom(const NetRoomOptions& options);
    static void CreateRoom(const NetRoomOptions& options);
    // Leaves for good (no place kept); this client's copies of replicated objects go with it.
    static void LeaveRoom();

    static bool IsConnected();
    static bool InRoom();
    static bool IsMasterClient();
    static NetPlayer LocalPlayer();
    // The nickname this client shows; set before connecting or while connected.
    static void SetNickName(const std::string& nickname);
    static std::string NickName();
    // A user id to present at connect (empty: the service assigns one).
    static void SetUserId(const std::string& userId);
    static std::vector<NetPlayer> PlayerList();
    static std::optional<NetRoom> CurrentRoom();
    static std::optional<NetPlayer> MasterClient();
    // Players in rooms across the whole service, as the service last reported it.
    static int CountOfPlayersInRooms();
    // What lets this player's rooms user id into the chat service beside the rooms one.
    static std::string ChatTicket();
    // The address the client is connected to ("host:port"); "in-process" for the local service.
    static std::string ServerAddress();
    // Why the last connect ended before the client got into a room (unreachable, refused); empty
    // when it got in or is still trying.
    static std::string EntryFailure();
    // The link was lost in a room and the client is taking its seat back: the match stays on screen
    // (InRoom() stays true) and the game shows "Reconnecting…".
    static bool IsReconnecting();
    // Why the room was lost for good (rejoining failed, the service restarted and lost its rooms):
    // the game shows it with a way HOME. Empty while in a room or after the player's own leave.
    static std::string RoomLost();
    // View ids for spawns: how many this client may still use, and a request for more ahead of a
    // burst (a scatter waits until FreeViewIds() covers it).
    static std::uint32_t FreeViewIds();
    static void ReserveViewIds(std::uint32_t count);
    // Once a connect went to the local service: where the chat service beside it listens.
    static std::optional<EmbeddedChatService> EmbeddedChat();

    // Spawns the template at once, owned by this client, and on every other client in the room.
    static Ref<GameObject> Instantiate(std::string_view templatePath, const Vec3& position, const Quat& rotation,
                                       const RpcArgs& data = {});
    // The same as a room object, run by the master client (master client only).
    static Ref<GameObject> InstantiateRoomObject(std::string_view templatePath, const Vec3& position,
                                                 const Quat& rotation, const RpcArgs& data = {});
    // Destroys a spawned object everywhere (its owner or the master client only).
    static void Destroy(const NetworkView& view);
    static void Destroy(const GameObject& object);
    // Destroys the spawned object with this view id when it still exists; false when it does not.
    static bool DestroyById(std::uint32_t viewId);
    // The live view with this id, or nullptr.
    static NetworkView* FindView(std::uint32_t viewId);

    // Calls `method` on the view's handlers on the target clients; to All it runs at once here too.
    // Arguments: bool, uint8_t{..} for a byte, int32_t (int literals), float, std::string or a literal.
    template <class... A>
    static void Rpc(const NetworkView& view, std::string_view method, RpcTarget target, A&&... args) {
        view.RpcWith(method, target, RpcArgs{RpcArg(std::forward<A>(args))...});
    }

    // Network ticks per second at which observed views stream.
    static int SendRate();
    static void SetSendRate(int ticksPerSecond);

    // Disconnects and forgets every setting (app end, tests). The local service stays set: the program
    // that runs it takes it back (LocalServices::Stop).
    static void Shutdown();
};

}  // namespace sa
