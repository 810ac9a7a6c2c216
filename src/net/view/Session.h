#pragma once
// The one rooms connection of this process and the replicated objects it spawned: turns the rooms
// client's traffic into engine objects, RPC calls and stream reads, and the frame's output back into
// traffic. Internal to the network layer; the game uses Network.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net/rooms/RoomsClient.h"
#include "net/view/Network.h"
#include "net/view/NetworkView.h"
#include "net/view/WireForm.h"
#include "platform/engine_application.h"

namespace sa::netview {

// Sub-views of a spawned object carry their index in the top bits of the view id.
inline constexpr unsigned kSubViewShift = 24;
inline constexpr std::uint32_t kRootViewMask = (1u << kSubViewShift) - 1;

// While the network clones a template, the NetworkViews copied take the spawned object's identity.
struct SpawnContext {
    const InstantiateInfo* spawn = nullptr;
    std::vector<NetworkView*> views;
    SpawnContext* outer = nullptr;  // a spawn started from a spawned object's Awake
};

class Session final : public RoomsListener {
public:
    static Session& Get();
    ~Session() override;

    // Settings.
    std::string address, appId, gameVersion, userId, nickname;
    int sendRate = 20;

    bool Connect();
    void Shutdown();
    Rooms* rooms() const { return _client.get(); }
    const std::string& ConnectedAddress() const { return _connectedAddress; }
    // Why the last attempt to get into a room ended before it got there; empty when it did get in
    // or is still under way.
    const std::string& EntryFailure() const { return _entryFailure; }
    // Why the last room was lost for good (the link gone past rejoining, the service restarted);
    // empty while in it, after a leave of the player's own, or before any room.
    const std::string& RoomLost() const { return _roomLost; }
    // The service this program runs itself, for connects with no address.
    void UseLocalService(std::optional<LocalRoomsService> service) { _local = std::move(service); }
    // The chat service beside the local rooms one, once a connect went there.
    std::optional<EmbeddedChatService> LocalChat() const;

    // The live view with this id (not one whose object is being destroyed), or nullptr.
    NetworkView* FindView(std::uint32_t viewId) const;
    Ref<GameObject> ObjectOf(std::uint32_t rootViewId) const;
    SpawnContext* spawning() const { return _spawning; }
    void Forget(const NetworkView& view);
    std::size_t ObjectCount() const { return _objects.size(); }
    // Every spawned object's first view, in creation order.
    template <class F>
    void ForEachObject(F&& f) const {
        for (const std::uint32_t root : _order) {
            const auto it = _objects.find(root);
            if (it == _objects.end() || it->second.views.empty()) continue;
            if (const NetworkView* v = it->second.views.front().get()) f(*v);
        }
    }
    // Destroys this client's copies of every spawned object (after leaving the room).
    void DropAllObjects();

    // RoomsListener
    void OnConnectedToMaster() override;
    void OnJoinedRoom() override;
    void OnJoinRandomFailed(const std::string& reason) override;
    void OnCreateRoomFailed(const std::string& reason) override;
    void OnLeftRoom() override;
    void OnPlayerEnteredRoom(const RoomPlayer& player) override;
    void OnPlayerLeftRoom(const RoomPlayer& player) override;
    void OnMasterClientSwitched(const RoomPlayer& newMaster) override;
    void OnDisconnected(DisconnectCause cause, const std::string& reason) override;
    void OnInstantiate(const InstantiateInfo& object) override;
    void OnDestroy(std::uint32_t viewId) override;
    void OnRpc(std::uint32_t viewId, const std::string& method, const RpcArgs& args, const RpcInfo& info) override;
    void OnState(std::uint32_t viewId, const RpcArgs& values) override;
    void OnServiceError(const std::string& text) override;
    void OnReconnecting() override;
    void OnRejoined() override;

private:
    struct Entry {
        Ref<GameObject> object;
        std::vector<Ref<NetworkView>> views;  // hierarchy order; index = sub-view index
        Values lastSent;                      // the stream's last tick sent, to skip repeats
        std::int64_t lastSentTick = 0;
    };

    void InstallHooks();
    void RemoveHooks();
    void Dispatch();
    void AfterFrame();
    void StreamViews();
    void DroppedForUnknownView(std::uint32_t viewId, const char* what);
    NetworkView* FindAnyView(std::uint32_t viewId) const;

    void Retire();

    std::unique_ptr<RoomsClient> _client;
    std::vector<std::unique_ptr<RoomsClient>> _retired;  // ended clients, freed at the next dispatch
    std::optional<LocalRoomsService> _local;
    bool _connectedLocally = false;
    std::string _connectedAddress;
    std::string _entryFailure;
    std::string _roomLost;
    bool _enteredRoom = false;  // since the last Connect
    std::unordered_map<std::uint32_t, Entry> _objects;  // by root view id
    std::vector<std::uint32_t> _order;                  // root view ids in creation order
    std::unordered_set<std::uint32_t> _loggedUnknown;   // views whose traffic was dropped
    std::unordered_set<std::uint32_t> _loggedOversize;  // views whose stream was too long to send
    SpawnContext* _spawning = nullptr;
    HookId _dispatchHook = 0, _afterHook = 0;
    std::int64_t _tick = 0;  // network ticks since start
    bool _servicing = false;  // inside the link's Service(), where its notices come from
};

}  // namespace sa::netview
