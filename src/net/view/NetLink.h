#pragma once
// The rooms connection as the replication layer sees it, in plain types that know neither the engine
// nor the wire. One implementation (RoomsLink) rides on the rooms client; tests may drive a second
// client through the same interface. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sa::netview {

// One positional RPC argument, stream value or instantiation datum.
using Value = std::variant<bool, std::uint8_t, std::int32_t, float, std::string>;
using Values = std::vector<Value>;

enum class RpcTarget : std::uint8_t { All, Others, MasterClient };

// A player of the current room. actorNumber is unique in the room; playerNumber is the small
// per-room number (lowest free), -1 until assigned.
struct Player {
    std::int32_t actorNumber = 0;
    std::string userId;
    std::string nickName;
    std::int32_t playerNumber = -1;
    bool isLocal = false;
    bool isMasterClient = false;
};

// Where an object is spawned: position x, y, z and rotation x, y, z, w.
struct Pose {
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

// Options of a room this client creates.
struct RoomOptions {
    std::string name;                 // empty: the service assigns a unique name
    bool isVisible = true;
    bool isOpen = true;
    std::uint8_t maxPlayers = 0;      // 0: the service's own cap
    std::int32_t playerTtlMs = 0;
    std::int32_t emptyRoomTtlMs = 0;
    bool cleanupCacheOnLeave = true;
    bool publishUserId = false;
};

struct Room {
    std::string name;
    int playerCount = 0;
    std::int32_t masterActor = 0;
    RoomOptions options;
};

struct ConnectSettings {
    std::string address;  // "host:port"
    std::string appId;
    std::string gameVersion;
    std::string userId;   // empty: the service assigns one
    std::string nickname;
};

// A replicated object coming into being; ownerActor 0 is a room object.
struct Spawn {
    std::uint32_t viewId = 0;
    std::int32_t ownerActor = 0;
    std::string templatePath;
    Pose pose;
    Values data;
    bool isRoomObject = false;
    bool isMine = false;
};

// What the link hears; delivered from Service() and, for what runs at once on the sender, from the
// call itself.
class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRandomFailed(const std::string& /*reason*/) {}
    virtual void OnCreateRoomFailed(const std::string& /*reason*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
    virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
    virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
    virtual void OnDisconnected(const std::string& /*cause*/, const std::string& /*reason*/) {}
    virtual void OnSpawn(const Spawn& /*object*/) {}
    virtual void OnDespawn(std::uint32_t /*viewId*/) {}
    virtual void OnRpc(std::uint32_t /*viewId*/, const std::string& /*method*/, const Values& /*args*/,
                       const Player& /*sender*/) {}
    virtual void OnState(std::uint32_t /*viewId*/, const Values& /*values*/) {}
    virtual void OnServiceError(const std::string& /*text*/) {}
};

// One client connection to the rooms service.
class Link {
public:
    virtual ~Link() = default;
    // The rooms service client over ENet.
    static std::unique_ptr<Link> CreateRoomsLink();

    virtual void SetEvents(LinkEvents* events) = 0;  // not owned; one at a time

    virtual bool Connect(const ConnectSettings& settings) = 0;
    virtual void Disconnect() = 0;
    virtual void JoinRandomRoom() = 0;
    virtual void CreateRoom(const RoomOptions& options) = 0;
    virtual void JoinRandomOrCreateRoom(const RoomOptions& options) = 0;
    virtual void LeaveRoom() = 0;
    virtual void SetNickName(const std::string& nickname) = 0;

    virtual void Service() = 0;
    virtual void Flush() = 0;
    virtual bool StreamTickDue() = 0;
    virtual void SetSendRate(int ticksPerSecond) = 0;

    virtual std::uint32_t Instantiate(const std::string& templatePath, const Pose& pose, const Values& data) = 0;
    virtual std::uint32_t InstantiateRoomObject(const std::string& templatePath, const Pose& pose,
                                                const Values& data) = 0;
    virtual void Destroy(std::uint32_t viewId) = 0;
    virtual void Rpc(std::uint32_t viewId, const std::string& method, RpcTarget target, const Values& args) = 0;
    virtual void SendState(std::uint32_t viewId, const Values& values) = 0;

    virtual bool Exists(std::uint32_t viewId) const = 0;
    virtual bool IsMine(std::uint32_t viewId) const = 0;
    virtual std::optional<Player> Owner(std::uint32_t viewId) const = 0;

    virtual bool IsConnected() const = 0;
    virtual bool InRoom() const = 0;
    virtual std::optional<Room> CurrentRoom() const = 0;
    virtual Player LocalPlayer() const = 0;
    virtual std::vector<Player> PlayerList() const = 0;
    virtual std::optional<Player> MasterClient() const = 0;
    virtual bool IsMasterClient() const = 0;
    virtual int CountOfPlayersInRooms() const = 0;
    virtual std::string ChatTicket() const { return {}; }
    virtual std::int32_t PlayerNumber(std::int32_t actorNumber) const = 0;
};

}  // namespace sa::netview
