/*
 * Carries the match's networking through a static facade over a replaceable backend. One NetState
 * holds the backend, the views by id and the listeners. A spawn goes to the backend, which creates
 * the object; Bind then registers each of its views and tells their behaviours. An RPC passes from
 * NetView::Rpc to the backend, and Receive offers it to the behaviours on the object.
 * OfflineMatchNet stands in when no backend is installed and plays a room whose only player is
 * this client.
 */
#include "arena/MatchNet.h"

#include <algorithm>
#include <unordered_map>

#include "core/Log.h"
#include "platform/engine.h"

namespace sa {

namespace {

struct NetState {
    std::unique_ptr<MatchNetBackend> backend;
    std::unordered_map<std::uint32_t, Ref<NetView>> views;
    // Raw pointers that are not owned: a listener must be removed before it is destroyed.
    std::vector<MatchNetListener*> listeners;
};

NetState& State() {
    static NetState state;
    return state;
}

template <class Fn>
void EachListener(Fn&& fn) {
    const auto listeners = State().listeners;  // a listener may remove itself
    for (MatchNetListener* l : listeners) {
        // The copy keeps the loop valid, and the check against the live list skips listeners
        // removed meanwhile: if A's handler removes B, B is not called. One added during the
        // notice waits for the next.
        if (std::find(State().listeners.begin(), State().listeners.end(), l) != State().listeners.end()) fn(*l);
    }
}

void Register(NetView& view) {
    // Id 0 means the view has no id yet. A view spawned offline can wake with 0 and is then
    // registered by Bind, once the backend has numbered it.
    if (view.viewId != 0) State().views[view.viewId] = Ref<NetView>(view);
}

}  // namespace

// ---- NetBehaviour / NetView ------------------------------------------------------------------

NetView* NetBehaviour::netView() const { return GetComponent<NetView>(); }

bool NetBehaviour::IsMine() const {
    const NetView* view = netView();
    return view && view->IsMine();
}

bool NetView::IsMine() const { return MatchNet::Backend().IsMine(*this); }

MatchPlayer NetView::Owner() const { return MatchNet::Backend().Owner(*this); }

bool MatchNetBackend::IsMine(const NetView& view) const {
    // Room objects follow the master role, so when the master changes they change hands without
    // any edit to the view.
    if (view.isRoomObject || view.ownerActor == 0) return IsMasterClient();
    return view.ownerActor == LocalPlayer().actorNumber;
}

MatchPlayer MatchNetBackend::Owner(const NetView& view) const {
    if (view.isRoomObject || view.ownerActor == 0) {
        for (const MatchPlayer& p : PlayerList())
            if (p.isMasterClient) return p;
        return {};
    }
    // An owner who is no longer found still comes back with the actor number, but with empty
    // names.
    return PlayerByActor(view.ownerActor).value_or(MatchPlayer{view.ownerActor, {}, {}, false});
}

void NetView::Rpc(std::string_view method, NetTarget target, NetArgs args) {
    MatchNet::Backend().Rpc(*this, method, target, std::move(args));
}

void NetView::Receive(std::string_view method, const NetArgs& args, const MatchPlayer& sender) {
    bool known = false;
    for (NetBehaviour* b : GetComponents<NetBehaviour>()) {
        // The loop does not stop at the first taker: several behaviours on one object may handle
        // the same method.
        if (b->OnRpc(method, args, sender)) known = true;
        if (!Ref<NetView>(this)) return;  // the handler destroyed the object at once
    }
    if (!known) log::Warning("!!! Rpc ERROR !!! no handler for {} on view {}", method, viewId);
}

NetView* NetView::Find(const std::uint32_t id) {
    const auto it = State().views.find(id);
    if (it == State().views.end()) return nullptr;
    NetView* view = it->second.get();
    // An object marked for destruction counts as gone, although its entry stays in the map until
    // OnDestroy.
    if (!view || view->gameObject().isDestroying()) return nullptr;
    return view;
}

void NetView::Awake() { Register(*this); }

void NetView::OnDestroy() {
    const auto it = State().views.find(viewId);
    // The entry is erased only if it points to this view or to nothing, so another view registered
    // under the same id stays findable.
    if (it != State().views.end() && (it->second.get() == this || !it->second)) State().views.erase(it);
}

// ---- MatchNet ---------------------------------------------------------------------------------

void MatchNet::Reset() {
    State().backend.reset();
    State().views.clear();
    State().listeners.clear();
}

void MatchNet::Use(std::unique_ptr<MatchNetBackend> backend) { State().backend = std::move(backend); }

// The reference is good only until the next Use or Reset, which destroys the backend behind it.
MatchNetBackend& MatchNet::Backend() {
    if (!State().backend) State().backend = std::make_unique<OfflineMatchNet>();
    return *State().backend;
}

namespace {
Ref<GameObject> Spawn(std::string_view path, const Vec3& position, const Quat& rotation, const bool roomObject) {
    Ref<GameObject> go = MatchNet::Backend().Instantiate(path, position, rotation, roomObject);
    if (!go) return go;
    // Runs after the backend has returned, because Bind needs the ids to be set. Views on child
    // objects are bound too.
    for (NetView* view : go->GetComponentsInChildren<NetView>(true)) MatchNet::Bind(*view);
    return go;
}
}  // namespace

Ref<GameObject> MatchNet::Instantiate(std::string_view path, const Vec3& position, const Quat& rotation) {
    return Spawn(path, position, rotation, false);
}

Ref<GameObject> MatchNet::InstantiateRoomObject(std::string_view path, const Vec3& position, const Quat& rotation) {
    // Offline the master role comes with being in the room, so this fails until CreateRoom has
    // succeeded.
    if (!IsMasterClient()) {
        log::Error("!!! InstantiateRoomObject ERROR !!! only the master client creates room objects ({})", path);
        return {};
    }
    return Spawn(path, position, rotation, true);
}

void MatchNet::Bind(NetView& view) {
    if (view.bound) return;
    // Set before the behaviours are told, so a Bind on the same view from inside a handler returns
    // at once.
    view.bound = true;
    Register(view);
    for (NetBehaviour* b : view.GetComponents<NetBehaviour>()) b->OnNetworkInstantiate();
}

bool MatchNet::DestroyById(const std::uint32_t viewId) {
    NetView* view = NetView::Find(viewId);
    if (!view) return false;
    Destroy(*view);
    return true;
}

void MatchNet::AddListener(MatchNetListener* listener) {
    auto& ls = State().listeners;
    // Adding the same listener twice has no effect, so it gets each notice once.
    if (std::find(ls.begin(), ls.end(), listener) == ls.end()) ls.push_back(listener);
}

void MatchNet::RemoveListener(MatchNetListener* listener) { std::erase(State().listeners, listener); }

void MatchNet::RaiseConnectedToMaster() { EachListener([](MatchNetListener& l) { l.OnConnectedToMaster(); }); }
void MatchNet::RaiseJoinRandomFailed() { EachListener([](MatchNetListener& l) { l.OnJoinRandomFailed(); }); }
void MatchNet::RaiseJoinedRoom() { EachListener([](MatchNetListener& l) { l.OnJoinedRoom(); }); }
void MatchNet::RaisePlayerEntered(const MatchPlayer& p) { EachListener([&](MatchNetListener& l) { l.OnPlayerEnteredRoom(p); }); }
void MatchNet::RaisePlayerLeft(const MatchPlayer& p) { EachListener([&](MatchNetListener& l) { l.OnPlayerLeftRoom(p); }); }
void MatchNet::RaiseMasterSwitched(const MatchPlayer& p) { EachListener([&](MatchNetListener& l) { l.OnMasterClientSwitched(p); }); }
void MatchNet::RaiseDisconnected(const std::string& c) { EachListener([&](MatchNetListener& l) { l.OnDisconnected(c); }); }

// ---- OfflineMatchNet --------------------------------------------------------------------------

MatchPlayer OfflineMatchNet::LocalPlayer() const { return {1, "local", _nickName, _inRoom}; }

std::optional<MatchPlayer> OfflineMatchNet::PlayerByActor(const std::int32_t actor) const {
    if (actor == 1) return LocalPlayer();
    return std::nullopt;
}

std::vector<MatchPlayer> OfflineMatchNet::PlayerList() const {
    if (!_inRoom) return {};
    return {LocalPlayer()};
}

void OfflineMatchNet::Connect(const std::string& /*gameVersion*/) {
    // The state changes before the notice is raised, so a listener can call CreateRoom straight
    // from its handler. CreateRoom and Disconnect keep the same order.
    _connected = true;
    MatchNet::RaiseConnectedToMaster();
}

void OfflineMatchNet::JoinRandomRoom() {
    // No other room exists offline.
    MatchNet::RaiseJoinRandomFailed();
}

void OfflineMatchNet::CreateRoom(std::uint8_t, std::int32_t) {
    // Without a Connect first, nothing happens and no notice is raised. Both limits are ignored
    // here.
    if (!_connected) return;
    _inRoom = true;
    MatchNet::RaiseJoinedRoom();
}

void OfflineMatchNet::Disconnect() {
    // The old state is read before it is cleared, so a second Disconnect raises no second notice.
    const bool was = _connected;
    _connected = false;
    _inRoom = false;
    if (was) MatchNet::RaiseDisconnected("ClientRequest");
}

Ref<GameObject> OfflineMatchNet::Instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                                             const bool roomObject) {
    Ref<GameObject> go = sa::Instantiate(path, position, rotation);
    if (!go) return go;
    for (NetView* view : go->GetComponentsInChildren<NetView>(true)) {
        // Every view gets its own id, children included: a first object with two views takes 1000
        // and 1001. The counter only rises, so ids are not reused after a destroy.
        view->viewId = _nextViewId++;
        view->ownerActor = roomObject ? 0 : 1;
        view->isRoomObject = roomObject;
    }
    return go;
}

void OfflineMatchNet::Destroy(NetView& view) { sa::Destroy(&view.gameObject()); }

void OfflineMatchNet::Rpc(NetView& view, std::string_view method, const NetTarget target, NetArgs args) {
    if (target == NetTarget::Others) return;  // nobody else is here
    // The handlers finish before Rpc returns, so the object may already be destroyed when the
    // caller goes on.
    view.Receive(method, args, LocalPlayer());
}

}  // namespace sa
