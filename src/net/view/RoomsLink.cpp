// The link over the rooms client. This is the one file that sees platform/rooms.h: its value types
// share names with the engine's, so the translation between the two stays here.
#include "net/rooms/RoomsClient.h"
#include "net/view/NetLink.h"

namespace sa::netview {
namespace {

// Fields are matched by position, so a change of field order in either struct must be mirrored
// here; neighbours of one type, such as isLocal and isMasterClient, would swap without a compile
// error.
Player FromRooms(const RoomPlayer& p) {
    return Player{p.actorNumber, p.userId, p.nickName, p.playerNumber, p.isLocal, p.isMasterClient};
}

// Used when creating rooms; the reverse below serves CurrentRoom. Both list the same eight fields,
// so a new option has to be added to both or it is lost one way.
sa::RoomOptions ToRooms(const RoomOptions& o) {
    return sa::RoomOptions{o.name,           o.isVisible,      o.isOpen,
                           o.maxPlayers,     o.playerTtlMs,    o.emptyRoomTtlMs,
                           o.cleanupCacheOnLeave, o.publishUserId};
}

RoomOptions FromRooms(const sa::RoomOptions& o) {
    return RoomOptions{o.name,       o.isVisible,   o.isOpen,
                       o.maxPlayers, o.playerTtlMs, o.emptyRoomTtlMs,
                       o.cleanupCacheOnLeave, o.publishUserId};
}

sa::WireVec3 ToRoomsPosition(const Pose& p) { return sa::WireVec3{p.position[0], p.position[1], p.position[2]}; }
// A Pose keeps its rotation as x, y, z, w, so no rotation is {0, 0, 0, 1}. OnInstantiate below
// fills it in the same order.
sa::WireQuat ToRoomsRotation(const Pose& p) { return sa::WireQuat{p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]}; }

// Translated by name, so the two enums need not share numeric values. With no default case, a
// compiler can warn when a new enumerator is not handled.
sa::RpcTarget ToRooms(RpcTarget t) {
    switch (t) {
        case RpcTarget::All: return sa::RpcTarget::All;
        case RpcTarget::Others: return sa::RpcTarget::Others;
        case RpcTarget::MasterClient: return sa::RpcTarget::MasterClient;
    }
    // Reached only by a value outside the three enumerators, which is then treated as All.
    return sa::RpcTarget::All;
}

// Forwards the rooms client's notices in the link's own terms.
class Forwarder final : public RoomsListener {
public:
    // Not owned; set through RoomsLink::SetEvents. While it is null, every notice is dropped
    // rather than kept for later, so set it before the first notice that matters.
    LinkEvents* events = nullptr;

    void OnConnectedToMaster() override { if (events) events->OnConnectedToMaster(); }
    void OnJoinedRoom() override { if (events) events->OnJoinedRoom(); }
    void OnJoinRandomFailed(const std::string& r) override { if (events) events->OnJoinRandomFailed(r); }
    void OnCreateRoomFailed(const std::string& r) override { if (events) events->OnCreateRoomFailed(r); }
    void OnLeftRoom() override { if (events) events->OnLeftRoom(); }
    void OnPlayerEnteredRoom(const RoomPlayer& p) override { if (events) events->OnPlayerEnteredRoom(FromRooms(p)); }
    void OnPlayerLeftRoom(const RoomPlayer& p) override { if (events) events->OnPlayerLeftRoom(FromRooms(p)); }
    void OnMasterClientSwitched(const RoomPlayer& p) override {
        if (events) events->OnMasterClientSwitched(FromRooms(p));
    }
    void OnDisconnected(DisconnectCause cause, const std::string& reason) override {
        // The cause crosses as its name, which keeps the client's enum out of the link's
        // interface.
        if (events) events->OnDisconnected(ToString(cause), reason);
    }
    void OnInstantiate(const InstantiateInfo& o) override {
        if (!events) return;
        // Built on the stack and gone when this returns, so a receiver that needs it later has to
        // copy it.
        Spawn s;
        s.viewId = o.viewId;
        s.ownerActor = o.ownerActor;
        s.templatePath = o.templatePath;
        s.pose.position = {o.position.x, o.position.y, o.position.z};
        s.pose.rotation = {o.rotation.x, o.rotation.y, o.rotation.z, o.rotation.w};
        s.data = o.data;
        s.isRoomObject = o.isRoomObject;
        s.isMine = o.isMine;
        events->OnSpawn(s);
    }
    void OnDestroy(uint32_t viewId) override { if (events) events->OnDespawn(viewId); }
    void OnRpc(uint32_t viewId, const std::string& method, const RpcArgs& args, const RpcInfo& info) override {
        // Only the sender is taken from info. The method text passes as received, with any
        // sub-view part still in it.
        if (events) events->OnRpc(viewId, method, args, FromRooms(info.sender));
    }
    void OnState(uint32_t viewId, const RpcArgs& values) override { if (events) events->OnState(viewId, values); }
    void OnServiceError(const std::string& text) override { if (events) events->OnServiceError(text); }
};

// Owns both the client and the listener on it. Calls go straight down to the client with their
// arguments translated; notices come back through the forwarder.
class RoomsLink final : public Link {
public:
    RoomsLink() { _client.AddListener(&_forwarder); }
    // Members are destroyed in reverse order, the forwarder before the client. Unregistering here
    // keeps the client from being left with a pointer to a dead listener.
    ~RoomsLink() override { _client.RemoveListener(&_forwarder); }

    void SetEvents(LinkEvents* events) override { _forwarder.events = events; }

    bool Connect(const ConnectSettings& s) override {
        // Filled by position with five texts in a row; a swapped pair would still compile and send
        // the wrong identity.
        return _client.Connect(RoomsSettings{s.address, s.appId, s.gameVersion, s.userId, s.nickname});
    }
    void Disconnect() override { _client.Disconnect(); }
    void JoinRandomRoom() override { _client.JoinRandomRoom(); }
    void CreateRoom(const RoomOptions& o) override { _client.CreateRoom(ToRooms(o)); }
    void JoinRandomOrCreateRoom(const RoomOptions& o) override { _client.JoinRandomOrCreateRoom(ToRooms(o)); }
    void LeaveRoom() override { _client.LeaveRoom(); }
    void SetNickName(const std::string& nickname) override { _client.SetNickName(nickname); }

    void Service() override { _client.Service(); }
    void Flush() override { _client.Flush(); }
    bool StreamTickDue() override { return _client.StreamTickDue(); }
    void SetSendRate(int ticksPerSecond) override { _client.SetSendRate(ticksPerSecond); }

    uint32_t Instantiate(const std::string& path, const Pose& pose, const Values& data) override {
        return _client.Instantiate(path, ToRoomsPosition(pose), ToRoomsRotation(pose), data);
    }
    uint32_t InstantiateRoomObject(const std::string& path, const Pose& pose, const Values& data) override {
        return _client.InstantiateRoomObject(path, ToRoomsPosition(pose), ToRoomsRotation(pose), data);
    }
    void Destroy(uint32_t viewId) override { _client.Destroy(viewId); }
    void Rpc(uint32_t viewId, const std::string& method, RpcTarget target, const Values& args) override {
        _client.Rpc(viewId, method, ToRooms(target), args);
    }
    void SendState(uint32_t viewId, const Values& values) override { _client.SendState(viewId, values); }

    bool Exists(uint32_t viewId) const override { return _client.Exists(viewId); }
    bool IsMine(uint32_t viewId) const override { return _client.IsMine(viewId); }
    std::optional<Player> Owner(uint32_t viewId) const override {
        const auto p = _client.Owner(viewId);
        // No owner stays an empty optional instead of becoming a default Player, which a caller
        // could take for a real one.
        if (!p) return std::nullopt;
        return FromRooms(*p);
    }

    bool IsConnected() const override { return _client.IsConnected(); }
    bool InRoom() const override { return _client.InRoom(); }
    std::optional<Room> CurrentRoom() const override {
        const auto r = _client.CurrentRoom();
        if (!r) return std::nullopt;
        // A copy taken at this moment: a later change of master or player count shows only in a
        // new call.
        return Room{r->name, r->playerCount, r->masterClientActor, FromRooms(r->options)};
    }
    Player LocalPlayer() const override { return FromRooms(_client.LocalPlayer()); }
    std::vector<Player> PlayerList() const override {
        std::vector<Player> out;
        for (const auto& p : _client.PlayerList()) out.push_back(FromRooms(p));
        return out;
    }
    std::optional<Player> MasterClient() const override {
        const auto p = _client.MasterClient();
        if (!p) return std::nullopt;
        return FromRooms(*p);
    }
    bool IsMasterClient() const override { return _client.IsMasterClient(); }
    int CountOfPlayersInRooms() const override { return _client.CountOfPlayersInRooms(); }
    std::string ChatTicket() const override { return _client.ChatTicket(); }
    int32_t PlayerNumber(int32_t actorNumber) const override { return _client.PlayerNumber(actorNumber); }

private:
    RoomsClient _client;
    Forwarder _forwarder;
};

}  // namespace

// RoomsLink is in the unnamed namespace, so other code can create it only here and holds it as a
// Link.
std::unique_ptr<Link> Link::CreateRoomsLink() { return std::make_unique<RoomsLink>(); }

}  // namespace sa::netview
