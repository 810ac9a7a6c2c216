#pragma once
// The rooms service client: keeps the current room, its players and its replicated objects,
// runs at once on the sender what must, and batches the frame's traffic until Flush(). Engine-agnostic;
// pumped from the main thread.
#include <chrono>
#include <deque>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>
#include <memory>
#include <unordered_map>

#include "net/rooms/RoomsTransport.h"
#include "platform/rooms.h"

namespace sa {
namespace wire {
struct JoinedRoom;
}

class RoomsClient final : public Rooms {
public:
    RoomsClient();  // over ENet
    explicit RoomsClient(RoomsTransportFactory transports);
    ~RoomsClient() override;
    RoomsClient(const RoomsClient&) = delete;
    RoomsClient& operator=(const RoomsClient&) = delete;

    void AddListener(RoomsListener* listener) override;
    void RemoveListener(RoomsListener* listener) override;

    bool Connect(const RoomsSettings& settings) override;
    void Disconnect() override;
    void JoinRandomRoom() override;
    void CreateRoom(const RoomOptions& options) override;
    void JoinRandomOrCreateRoom(const RoomOptions& options) override;
    void LeaveRoom() override;
    void SetNickName(const std::string& nickname) override;

    void Service() override;
    void Flush() override;
    bool StreamTickDue() override;
    void SetSendRate(int ticksPerSecond) override;
    // Tests drive the network tick with their own clock (milliseconds); by default the transport's.
    void SetClock(std::function<int64_t()> nowMs);
    // The connection's UDP socket, for a caller that waits on many clients at once (epoll); -1 when
    // there is none. Only for readiness: all reading and writing stays with Service() and Flush().
    int SocketHandle() const;

    uint32_t Instantiate(const std::string& templatePath, WireVec3 position, WireQuat rotation, const RpcArgs& data) override;
    uint32_t InstantiateRoomObject(const std::string& templatePath, WireVec3 position, WireQuat rotation,
                                   const RpcArgs& data) override;
    void Destroy(uint32_t viewId) override;
    void Rpc(uint32_t viewId, const std::string& method, RpcTarget target, const RpcArgs& args) override;
    void SendState(uint32_t viewId, const RpcArgs& values) override;

    bool Exists(uint32_t viewId) const override;
    bool IsMine(uint32_t viewId) const override;
    std::optional<RoomPlayer> Owner(uint32_t viewId) const override;
    std::optional<RoomPlayer> Runner(uint32_t viewId) const override;
    std::optional<InstantiateInfo> Object(uint32_t viewId) const override;

    RoomsState State() const override { return _state; }
    bool IsConnected() const override;
    bool InRoom() const override { return _state == RoomsState::Joined; }
    std::optional<RoomInfo> CurrentRoom() const override;
    RoomPlayer LocalPlayer() const override;
    std::vector<RoomPlayer> PlayerList() const override;
    std::optional<RoomPlayer> MasterClient() const override;
    bool IsMasterClient() const override;
    int CountOfPlayersInRooms() const override { return _playersInRooms; }
    std::string ChatTicket() const override { return _chatTicket; }
    int32_t PlayerNumber(int32_t actorNumber) const override;
    bool IsReconnecting() const override { return _away.active; }
    uint32_t FreeViewIds() const override;
    void ReserveViewIds(uint32_t count) override;

    void SpawnPlayerObjectOnJoin(const std::string& templatePath, WireVec3 position, WireQuat rotation) override;

private:
    class Link;  // the connection and the frame's outgoing batches
    int64_t NowMs() const;

    void Join(uint8_t mode, const RoomOptions& options);
    // The service sent the join to another shard of its node: a new link to that port, a hello with
    // the same user id, and the same join again, all unseen by the listeners.
    // Connects where the join was sent (host empty: the same host) to ask again there.
    void FollowJoin(const std::string& host, int port, const std::string& seatToken);
    // Welcomed where the join was sent: the seat token, then the same join again, there.
    void AskAgainWhereSent();
    void HandlePacket(const void* data, std::size_t size);
    void HandleDisconnect(uint32_t code);
    uint32_t Spawn(int32_t owner, const std::string& templatePath, WireVec3 position, WireQuat rotation, const RpcArgs& data);
    RoomPlayer Player(int32_t actor) const;
    // The one rule of who runs an object (0: nobody, not in a room or no such object).
    int32_t RunnerActor(uint32_t viewId) const;
    void ClearRoom();

    // Getting the seat back after the link was lost in a room.
    void BeginReconnect(DisconnectCause cause);
    void StartAttempt();
    void AskToRejoin();
    void AttemptFailed(const std::string& why);
    void GiveUpRejoin(const std::string& why);
    void OnRejoinedRoom(const wire::JoinedRoom& joined);
    void FinishRejoin();
    void Notify(const std::function<void(RoomsListener&)>& f);

    RoomsTransportFactory _transports;
    std::unique_ptr<Link> _link;
    std::vector<RoomsListener*> _listeners;
    int _notifying = 0;
    RoomsState _state = RoomsState::Disconnected;
    RoomsSettings _settings;
    std::string _refusal;
    bool _welcomed = false;
    bool _everConnected = false;
    int _playersInRooms = 0;
    std::string _chatTicket;
    std::string _rejoinToken;  // never logged

    // While the link is away: what the game did meanwhile, replayed to the room once the seat is back.
    struct Away {
        bool active = false;
        bool rejoining = false;        // welcomed again, the rejoin asked for
        DisconnectCause cause = DisconnectCause::Timeout;
        int attempts = 0;
        int unanswered = 0;            // attempts whose link never came up
        int64_t nextAttemptMs = 0;
        int64_t giveUpAtMs = 0;
        std::unordered_set<uint32_t> spawned;    // by this client while away
        std::unordered_set<uint32_t> destroyed;  // by this client while away
        std::unordered_set<uint32_t> confirmed;  // live in the room, as the rejoin's replay says
        // Calls this client made while away (a meal, a death), sent in order once the seat is back;
        // bounded, so a long outage keeps the first ones only.
        std::vector<std::pair<uint32_t, std::vector<char>>> calls;  // by view id
        std::size_t callBytes = 0;
    };
    static constexpr std::size_t kMaxAwayCalls = 512;
    static constexpr std::size_t kMaxAwayCallBytes = 256 * 1024;
    Away _away;
    uint8_t _joinMode = 0;       // the join asked for, kept to ask again on another shard
    RoomOptions _joinOptions;
    bool _following = false;     // connecting to the shard a join was sent to
    int _follows = 0;            // hand-overs of the current join, bounded
    std::string _seatToken;      // the seat held for the join being followed; never logged
    std::string _firstAddress;   // the address the game gave, where a lost room's player starts again
    bool _onOtherNode = false;   // the room is on another node of a cluster than the one first asked

    // the current room
    std::string _roomName;
    RoomOptions _roomOptions;
    int32_t _localActor = 0;
    int32_t _masterActor = 0;
    std::map<int32_t, RoomPlayer> _players;
    std::unordered_map<uint32_t, InstantiateInfo> _objects;
    std::deque<std::pair<uint32_t, uint32_t>> _viewIds;  // granted [first, end) ranges

    // the network tick
    int _sendRate = 20;
    std::function<int64_t()> _clock;
    int64_t _nextTickMs = 0;

    // the toolkit's player-object spawn
    std::string _spawnTemplate;
    WireVec3 _spawnPosition;
    WireQuat _spawnRotation;
};

}  // namespace sa
