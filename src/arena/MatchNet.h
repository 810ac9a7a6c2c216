#pragma once
// How the match reaches the rooms service: replicated identities on objects (NetView), RPCs by name
// with their sender, room objects, the master client and the room's players. The match components
// see only this facade; a backend carries it (offline: this client alone is the room and its master,
// and an RPC to all or to the master runs at once here).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine_component.h"
#include "platform/engine_math.h"
#include "platform/engine_object.h"

namespace sa {

class GameObject;

using NetArg = std::variant<bool, std::uint8_t, std::int32_t, float, std::string>;
using NetArgs = std::vector<NetArg>;
enum class NetTarget : std::uint8_t { All, Others, MasterClient };

// A player of the room as an RPC handler sees its sender.
struct MatchPlayer {
    std::int32_t actorNumber = 0;
    std::string userId;
    std::string nickName;
    bool isMasterClient = false;
};

class NetView;

// Receives the RPCs and the state stream of its object's NetView.
class NetBehaviour : public Component {
public:
    // An RPC arrived for this object; answers whether this behaviour knows the method.
    virtual bool OnRpc(std::string_view /*method*/, const NetArgs& /*args*/, const MatchPlayer& /*sender*/) { return false; }
    // Writes the state stream on the owner (writing true) or reads it elsewhere, in one order.
    virtual void OnSerializeView(NetArgs& /*stream*/, bool /*writing*/) {}
    // The object got its view id and owner (right after it was spawned, on every client).
    virtual void OnNetworkInstantiate() {}

    NetView* netView() const;
    bool IsMine() const;

protected:
    NetBehaviour() = default;
    NetBehaviour(const NetBehaviour& o) = default;
};

// The replicated identity of an object: its view id and owner. RPCs on it reach every copy.
class NetView final : public Component {
public:
    std::uint32_t viewId = 0;
    std::int32_t ownerActor = 0;  // 0: a room object, run by the master client
    bool isRoomObject = false;

    bool IsMine() const;
    // The owner as a player (the master client for a room object).
    MatchPlayer Owner() const;
    void Rpc(std::string_view method, NetTarget target, NetArgs args = {});
    // Delivers an RPC to the behaviours of this object; unknown methods are logged.
    void Receive(std::string_view method, const NetArgs& args, const MatchPlayer& sender);

    static NetView* Find(std::uint32_t viewId);
    // The view got its id and owner: findable now, and its object's behaviours are told (once).
    bool bound = false;
    void Awake() override;
    void OnDestroy() override;
};

// What a backend does for the facade.
class MatchNetBackend {
public:
    virtual ~MatchNetBackend() = default;
    virtual bool IsConnected() const = 0;
    virtual bool InRoom() const = 0;
    virtual bool IsMasterClient() const = 0;
    virtual MatchPlayer LocalPlayer() const = 0;
    virtual std::optional<MatchPlayer> PlayerByActor(std::int32_t actor) const = 0;
    virtual std::vector<MatchPlayer> PlayerList() const = 0;
    virtual std::string RoomName() const = 0;
    virtual std::int32_t PlayerNumber(std::int32_t actor) const = 0;
    virtual int CountOfPlayersInRooms() const = 0;
    virtual void Connect(const std::string& gameVersion) = 0;
    virtual void JoinRandomRoom() = 0;
    virtual void CreateRoom(std::uint8_t maxPlayers, std::int32_t playerTtl) = 0;
    virtual void SetNickName(const std::string& nickname) = 0;
    virtual void LeaveRoom() = 0;
    virtual void Disconnect() = 0;
    virtual Ref<GameObject> Instantiate(std::string_view path, const Vec3& position, const Quat& rotation, bool roomObject) = 0;
    virtual void Destroy(NetView& view) = 0;
    virtual void Rpc(NetView& view, std::string_view method, NetTarget target, NetArgs args) = 0;
    // Whether this client runs the object, and who does (the master client for a room object).
    virtual bool IsMine(const NetView& view) const;
    virtual MatchPlayer Owner(const NetView& view) const;
};

// Room notices, for the components that listen (ranking board, roster, room entry).
class MatchNetListener {
public:
    virtual ~MatchNetListener() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinRandomFailed() {}
    virtual void OnJoinedRoom() {}
    virtual void OnPlayerEnteredRoom(const MatchPlayer& /*player*/) {}
    virtual void OnPlayerLeftRoom(const MatchPlayer& /*player*/) {}
    virtual void OnMasterClientSwitched(const MatchPlayer& /*newMaster*/) {}
    virtual void OnDisconnected(const std::string& /*cause*/) {}
};

class MatchNet {
public:
    // Installs a backend (none: the offline one). The facade owns it.
    static void Use(std::unique_ptr<MatchNetBackend> backend);
    // Back to a fresh offline facade: no backend, views or listeners (tests, after an engine reset).
    static void Reset();
    static MatchNetBackend& Backend();

    static bool IsConnected() { return Backend().IsConnected(); }
    static bool InRoom() { return Backend().InRoom(); }
    static bool IsMasterClient() { return Backend().IsMasterClient(); }
    static MatchPlayer LocalPlayer() { return Backend().LocalPlayer(); }
    // A spawned replicated object owned here, or a room object (master client only).
    static Ref<GameObject> Instantiate(std::string_view path, const Vec3& position, const Quat& rotation);
    static Ref<GameObject> InstantiateRoomObject(std::string_view path, const Vec3& position, const Quat& rotation);
    static void Destroy(NetView& view) { Backend().Destroy(view); }
    // Makes a view findable by its id and tells its object's behaviours they were spawned (once).
    static void Bind(NetView& view);
    // Destroys the object with that view id when it still exists; answers whether it did.
    static bool DestroyById(std::uint32_t viewId);

    static void AddListener(MatchNetListener* listener);
    static void RemoveListener(MatchNetListener* listener);
    // Backends raise notices through these.
    static void RaiseConnectedToMaster();
    static void RaiseJoinRandomFailed();
    static void RaiseJoinedRoom();
    static void RaisePlayerEntered(const MatchPlayer& player);
    static void RaisePlayerLeft(const MatchPlayer& player);
    static void RaiseMasterSwitched(const MatchPlayer& player);
    static void RaiseDisconnected(const std::string& cause);
};

// The offline room: this client alone, its master, actor 1. Everything runs at once here.
class OfflineMatchNet : public MatchNetBackend {
public:
    bool IsConnected() const override { return _connected; }
    bool InRoom() const override { return _inRoom; }
    bool IsMasterClient() const override { return _inRoom; }
    MatchPlayer LocalPlayer() const override;
    std::optional<MatchPlayer> PlayerByActor(std::int32_t actor) const override;
    std::vector<MatchPlayer> PlayerList() const override;
    std::string RoomName() const override { return _inRoom ? "offline" : ""; }
    std::int32_t PlayerNumber(std::int32_t actor) const override { return _inRoom && actor == 1 ? 0 : -1; }
    int CountOfPlayersInRooms() const override { return _inRoom ? 1 : 0; }
    void Connect(const std::string& gameVersion) override;
    void JoinRandomRoom() override;
    void CreateRoom(std::uint8_t maxPlayers, std::int32_t playerTtl) override;
    void SetNickName(const std::string& nickname) override { _nickName = nickname; }
    void LeaveRoom() override { _inRoom = false; }
    void Disconnect() override;
    Ref<GameObject> Instantiate(std::string_view path, const Vec3& position, const Quat& rotation, bool roomObject) override;
    void Destroy(NetView& view) override;
    void Rpc(NetView& view, std::string_view method, NetTarget target, NetArgs args) override;

private:
    bool _connected = false;
    bool _inRoom = false;
    std::string _nickName;
    std::uint32_t _nextViewId = 1000;
};

// Reads one RPC argument of the expected kind; none when it is of another kind or missing.
template <class T>
std::optional<T> NetArgAt(const NetArgs& args, std::size_t index) {
    if (index >= args.size()) return std::nullopt;
    if (const T* v = std::get_if<T>(&args[index])) return *v;
    return std::nullopt;
}

}  // namespace sa
