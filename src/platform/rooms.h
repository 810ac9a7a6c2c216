#pragma once
// The realtime rooms service as the game sees it: connect, get into a room, spawn replicated objects,
// call RPCs, stream state, and hear the room's notices. Everything is delivered on the thread that
// calls Service(); nothing here blocks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sa {

// One positional RPC argument, stream value or instantiation datum.
using RpcArg = std::variant<bool, uint8_t, int32_t, float, std::string>;
using RpcArgs = std::vector<RpcArg>;

enum class RpcTarget : uint8_t { All, Others, MasterClient };

// Poses as they travel, free of the engine's maths types so the client stays engine-agnostic.
struct WireVec3 { float x = 0, y = 0, z = 0; };
struct WireQuat { float x = 0, y = 0, z = 0, w = 1; };

// Options of a room this client creates (defaults as a room gets them when nothing is set).
struct RoomOptions {
    std::string name;                 // empty: the service assigns a unique name
    bool isVisible = true;
    bool isOpen = true;
    uint8_t maxPlayers = 0;           // 0: the service's own cap
    int32_t playerTtlMs = 0;          // a dropped player stays this long as inactive
    int32_t emptyRoomTtlMs = 0;       // 0: the room closes as soon as the last player leaves
    bool cleanupCacheOnLeave = true;  // a leaving player's objects leave with it
    bool publishUserId = false;       // every player sees every other player's user id
};

// Where and as whom to connect.
struct RoomsSettings {
    std::string address;              // "host:port"
    std::string appId;                // a deployment setting, never built in
    std::string gameVersion;          // only clients of the same version meet
    std::string userId;               // empty: the service assigns one
    std::string nickname;
};

// A player in the current room. actorNumber is unique in the room; playerNumber is the small
// per-room number (lowest free), -1 until assigned.
struct RoomPlayer {
    int32_t actorNumber = 0;
    std::string userId;
    std::string nickName;
    int32_t playerNumber = -1;
    bool isLocal = false;
    bool isMasterClient = false;
};

struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int32_t masterActor = 0;
    RoomOptions options;
};

// A replicated object coming into being. owner 0: a room object. Who runs an object is decided in one
// place, Rooms::Runner: its owner while in the room, else (room objects, a departed owner's objects)
// the master client.
struct InstantiateInfo {
    uint32_t viewId = 0;
    int32_t ownerActor = 0;
    std::string templatePath;
    WireVec3 position;
    WireQuat rotation;
    RpcArgs data;
    bool isRoomObject = false;
    bool isMine = false;              // this client runs it (its owner, or the master for room objects)
};

// Who sent an RPC, for handlers that check the sender.
struct RpcInfo {
    RoomPlayer Sender;
    uint32_t viewId = 0;
};

enum class DisconnectCause {
    None, ClientRequest, ConnectFailed, Refused, RuleBroken, ServerShutdown, Timeout
};
const char* ToString(DisconnectCause cause);

enum class RoomsState { Disconnected, Connecting, ConnectedToMaster, Joining, Joined, Leaving, Disconnecting };

// Room notices and traffic; override what you need. Called only from Service() (and, for what runs
// at once on the sender, from the call itself).
class RoomsListener {
public:
    virtual ~RoomsListener() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRandomFailed(const std::string& /*reason*/) {}
    virtual void OnCreateRoomFailed(const std::string& /*reason*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const RoomPlayer& /*player*/) {}
    virtual void OnPlayerLeftRoom(const RoomPlayer& /*player*/) {}
    virtual void OnMasterClientSwitched(const RoomPlayer& /*newMaster*/) {}
    virtual void OnDisconnected(DisconnectCause /*cause*/, const std::string& /*reason*/) {}
    virtual void OnInstantiate(const InstantiateInfo& /*object*/) {}
    virtual void OnDestroy(uint32_t /*viewId*/) {}
    virtual void OnRpc(uint32_t /*viewId*/, const std::string& /*method*/, const RpcArgs& /*args*/, const RpcInfo& /*info*/) {}
    virtual void OnState(uint32_t /*viewId*/, const RpcArgs& /*values*/) {}
    virtual void OnServiceError(const std::string& /*text*/) {}
    // The link to the service was lost while in a room: the room stays as it was while the client
    // reconnects and takes its seat back. Either OnRejoined or OnDisconnected follows.
    virtual void OnReconnecting() {}
    // The seat is back: same actor, same objects, the room's changes meanwhile applied.
    virtual void OnRejoined() {}
};

// The rooms service client.
class Rooms {
public:
    virtual ~Rooms() = default;

    virtual void AddListener(RoomsListener* listener) = 0;       // not owned; remove before it dies
    virtual void RemoveListener(RoomsListener* listener) = 0;

    virtual bool Connect(const RoomsSettings& settings) = 0;     // false when the address is unusable
    virtual void Disconnect() = 0;                               // cause ClientRequest
    virtual void JoinRandomRoom() = 0;                           // may fail: OnJoinRandomFailed
    virtual void CreateRoom(const RoomOptions& options) = 0;
    virtual void JoinRandomOrCreateRoom(const RoomOptions& options) = 0;
    virtual void LeaveRoom() = 0;                                // for good (no place kept)
    virtual void SetNickName(const std::string& nickname) = 0;

    virtual void Service() = 0;                                  // receive and deliver, every frame
    virtual void Flush() = 0;                                    // send what the frame produced
    virtual bool StreamTickDue() = 0;                            // true once per network tick (SendRate)
    virtual void SetSendRate(int ticksPerSecond) = 0;            // 20 by default

    // A replicated object owned by this client; returns its view id at once (0 when not possible).
    virtual uint32_t Instantiate(const std::string& templatePath, WireVec3 position, WireQuat rotation, const RpcArgs& data) = 0;
    // A room object (master client only).
    virtual uint32_t InstantiateRoomObject(const std::string& templatePath, WireVec3 position, WireQuat rotation,
                                           const RpcArgs& data) = 0;
    virtual void Destroy(uint32_t viewId) = 0;
    virtual void Rpc(uint32_t viewId, const std::string& method, RpcTarget target, const RpcArgs& args) = 0;
    virtual void SendState(uint32_t viewId, const RpcArgs& values) = 0;  // values in the order written

    virtual bool Exists(uint32_t viewId) const = 0;
    // Whose it is: the player who spawned it while in the room, the master client for a room object;
    // none once its player has left (an identity is never handed on to someone else).
    virtual std::optional<RoomPlayer> Owner(uint32_t viewId) const = 0;
    // Who runs it (writes its stream, may destroy it): its owner while in the room; the master client
    // for a room object and for the objects of a player who has left, until the master destroys them.
    virtual std::optional<RoomPlayer> Runner(uint32_t viewId) const = 0;
    // This client is its Runner.
    virtual bool IsMine(uint32_t viewId) const = 0;
    virtual std::optional<InstantiateInfo> Object(uint32_t viewId) const = 0;

    virtual RoomsState State() const = 0;
    virtual bool IsConnected() const = 0;                        // connected and accepted by the service
    virtual bool InRoom() const = 0;
    virtual std::optional<RoomInfo> CurrentRoom() const = 0;
    virtual RoomPlayer LocalPlayer() const = 0;
    virtual std::vector<RoomPlayer> PlayerList() const = 0;      // by actor number
    virtual std::optional<RoomPlayer> MasterClient() const = 0;
    virtual bool IsMasterClient() const = 0;
    virtual int CountOfPlayersInRooms() const = 0;               // service-wide, as last reported
    // The secret that lets this connection's user id into the chat service; empty before the welcome.
    virtual std::string ChatTicket() const { return {}; }
    virtual int32_t PlayerNumber(int32_t actorNumber) const = 0; // -1 until assigned
    // The link was lost and the client is getting its seat back (InRoom() stays true meanwhile).
    virtual bool IsReconnecting() const { return false; }
    // View ids this client may still spawn with before the service grants more.
    virtual uint32_t FreeViewIds() const { return 0; }
    // Asks the service for ids until `count` are free (a burst of spawns to come); they arrive with
    // Service(). Spawn the burst once FreeViewIds() covers it.
    virtual void ReserveViewIds(uint32_t /*count*/) {}

    // Toolkit: on every join, instantiate this template as the local player's object (empty: off).
    virtual void SpawnPlayerObjectOnJoin(const std::string& templatePath, WireVec3 position, WireQuat rotation) = 0;
};

}  // namespace sa
