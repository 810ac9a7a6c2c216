/*
 * Runs the rooms client for the game and keeps the table of replicated objects. Connect creates
 * the client and installs two frame hooks: Dispatch services the client, and AfterFrame streams
 * the objects this client runs and flushes. The client's notices spawn and destroy objects,
 * deliver RPCs and state, and are passed on to the RoomCallbacks. _objects maps a root view id to
 * its object and views, and _order lists the same ids in spawn order, so both must change
 * together. While a template is being copied, _spawning points to the context its views bind to.
 */
#include "net/view/Session.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "core/Log.h"
#include "net/view/NetworkBehaviour.h"
#include "net/view/RoomCallbacks.h"
#include "platform/engine_templates.h"

namespace sa::netview {
namespace {

constexpr std::size_t kMaxStreamValues = 32;  // the wire's bound on values per message
constexpr const char* kLocalAddress = "in-process";

}  // namespace

// Never destroyed: components and the log may still reach it while the process ends.
Session& Session::Get() {
    static Session* const session = new Session;
    return *session;
}

Session::~Session() {
    if (_client) _client->RemoveListener(this);
}

bool Session::Connect() {
    if (_client && (_client->IsConnected() || _client->InRoom())) {
        log::Error("!!! ConnectUsingSettings ERROR !!! already connected");
        return false;
    }
    // Outcomes of the previous connection are cleared before the first failure path.
    // OnDisconnected uses _enteredRoom to tell a refused entry from a lost match.
    _entryFailure.clear();
    _roomLost.clear();
    _enteredRoom = false;
    const bool local = address.empty();
    // An empty address means the service inside this program, which works only if one has been
    // supplied.
    if (local && !_local) {
        _entryFailure = "no rooms.address is set and this program runs no rooms service";
        log::Error("!!! ConnectUsingSettings ERROR !!! {}", _entryFailure);
        return false;
    }
    // An empty app id is sent as it is: a server in open local mode lets it in, any other refuses it aloud.
    Retire();
    _client = local ? std::make_unique<RoomsClient>(_local->transports) : std::make_unique<RoomsClient>();
    _client->AddListener(this);
    _client->SetSendRate(sendRate);
    InstallHooks();
    const std::string target = local ? kLocalAddress : address;
    if (!_client->Connect(RoomsSettings{target, local ? _local->appId : appId, gameVersion, userId, nickname})) {
        _entryFailure = fmt::format("cannot connect to the rooms service at {}", target);
        log::Error("!!! ConnectUsingSettings ERROR !!! {}", _entryFailure);
        return false;
    }
    _connectedAddress = target;
    _connectedLocally = local;
    return true;
}

// The client is freed at the next dispatch: this may run inside one of its own notices.
void Session::Retire() {
    if (!_client) return;
    // Detached first, so a retired client no longer sends notices to this session while it waits
    // to be freed.
    _client->RemoveListener(this);
    _retired.push_back(std::move(_client));
}

void Session::Shutdown() {
    if (_client) {
        // Removed before Disconnect, so OnDisconnected does not run here and components hear no
        // notice of a shutdown. Flush is called by hand because AfterFrame will not run for this
        // client again.
        _client->RemoveListener(this);
        _client->Disconnect();
        _client->Flush();
    }
    DropAllObjects();
    // True while Service() is on the call stack: freeing the client now would destroy it under its
    // own running code, so it is only retired.
    if (_servicing) {
        Retire();
    } else {
        _client.reset();
        _retired.clear();
    }
    _connectedLocally = false;
    RemoveHooks();
    address.clear(), appId.clear(), gameVersion.clear(), userId.clear(), nickname.clear();
    sendRate = 20;
    _connectedAddress.clear();
    _loggedUnknown.clear();
}

std::optional<EmbeddedChatService> Session::LocalChat() const {
    if (!_connectedLocally || !_local) return std::nullopt;
    return _local->chat;
}

void Session::InstallHooks() {
    // A second Connect would otherwise leave the old hooks in place and run each step twice per
    // frame.
    RemoveHooks();
    _dispatchHook = FrameLoop::AddHook(FrameHook::Dispatch, [this] { Dispatch(); });
    _afterHook = FrameLoop::AddHook(FrameHook::AfterFrame, [this] { AfterFrame(); });
}

void Session::RemoveHooks() {
    if (_dispatchHook) FrameLoop::RemoveHook(_dispatchHook);
    if (_afterHook) FrameLoop::RemoveHook(_afterHook);
    _dispatchHook = _afterHook = 0;
}

void Session::Dispatch() {
    // Freed before Service() starts, when no client code is on the stack. The hooks stay installed
    // after a disconnect, so a client retired there is freed on the next pass.
    _retired.clear();  // clients that ended inside one of their own notices
    if (!_client) return;
    _servicing = true;
    _client->Service();
    _servicing = false;
}

void Session::AfterFrame() {
    if (!_client) return;
    // Streaming comes before the flush so that this frame's state leaves with it.
    if (_client->InRoom() && _client->StreamTickDue()) StreamViews();
    _client->Flush();
}

// An object whose stream has not changed is sent again only once a second, so a still object costs
// the service little and a lost last tick is repaired soon.
void Session::StreamViews() {
    ++_tick;
    for (const std::uint32_t root : _order) {
        const auto it = _objects.find(root);
        if (it == _objects.end() || !_client->IsMine(root)) continue;
        const auto& views = it->second.views;
        // Slower objects are spread over the ticks by their id, so they do not all go at once.
        const int every = views.empty() || !views.front() ? 1 : std::max(1, views.front()->TicksPerSend);
        // With TicksPerSend 3, at tick 5 root 7 is due (12 % 3 = 0) and root 6 is not (11 % 3 =
        // 2); root 6 goes at tick 6. The lower bound of 1 above prevents a division by zero.
        if ((_tick + root) % every != 0) continue;
        Values values;
        for (std::size_t k = 0; k < views.size(); ++k) {
            NetworkView* view = views[k].get();
            if (!view || view->ObservedComponents.empty()) continue;
            StateStream stream;
            if (!view->Stream(stream) || stream.Count() == 0) continue;
            AppendSection(values, static_cast<std::uint8_t>(k), stream.Values());
        }
        if (values.empty()) continue;
        if (values.size() > kMaxStreamValues) {
            // An oversized object is skipped whole, not cut short, and logged once per root id.
            if (_loggedOversize.insert(root).second)
                log::Error("!!! Stream ERROR !!! view {} writes {} values, more than one tick carries", root, values.size());
            continue;
        }
        Entry& entry = it->second;
        // With sendRate 20 and TicksPerSend 1, unchanged values wait until 20 ticks have passed
        // since the last send; with TicksPerSend 2, until 40 have. Changed values go at once.
        if (values == entry.lastSent && _tick - entry.lastSentTick < sendRate * every) continue;
        _client->SendState(root, values);
        entry.lastSent = std::move(values);
        entry.lastSentTick = _tick;
    }
}

NetworkView* Session::FindView(std::uint32_t viewId) const {
    NetworkView* v = FindAnyView(viewId);
    if (!v) return nullptr;
    // Parents count too: destroying one takes this view with it, so an RPC must no longer reach
    // it.
    for (const Transform* t = &v->transform(); t; t = t->parent()) {
        if (t->gameObject().isDestroying()) return nullptr;  // goes at the end of this frame
    }
    return v;
}

NetworkView* Session::FindAnyView(std::uint32_t viewId) const {
    // Views still being spawned are not in _objects yet. Searching the open contexts, innermost
    // first, lets code that runs during the copy find them.
    for (const SpawnContext* ctx = _spawning; ctx; ctx = ctx->outer) {
        for (NetworkView* v : ctx->views) {
            if (v->ViewID() == viewId) return v;
        }
    }
    if (const auto it = _objects.find(viewId); it != _objects.end()) {
        return it->second.views.empty() ? nullptr : it->second.views.front().get();
    }
    // A sub-view id is split into root and index: 5 | (2 << kSubViewShift) leads to root 5,
    // views[2]. The final comparison rejects a slot whose view has another id.
    const auto it = _objects.find(viewId & kRootViewMask);
    const std::size_t k = viewId >> kSubViewShift;
    if (it == _objects.end() || k >= it->second.views.size()) return nullptr;
    NetworkView* v = it->second.views[k].get();
    return v && v->ViewID() == viewId ? v : nullptr;
}

Ref<GameObject> Session::ObjectOf(std::uint32_t rootViewId) const {
    const auto it = _objects.find(rootViewId);
    return it == _objects.end() ? Ref<GameObject>{} : it->second.object;
}

void Session::Forget(const NetworkView& view) {
    const auto it = _objects.find(view.RootViewID());
    // Only the first view's end removes the object; other views leave an empty slot, so the later
    // indices stay valid.
    if (it == _objects.end() || view.SubIndex() != 0 || it->second.views.empty()) return;
    // Compares addresses, so a view that is not the one registered under this id cannot remove
    // another object's entry.
    if (it->second.views.front().Raw() != &view) return;
    _objects.erase(it);
    std::erase(_order, view.RootViewID());
}

void Session::DropAllObjects() {
    // Collected first and destroyed last: a view's OnDestroy calls Forget, which edits both tables
    // and would disturb a loop over them.
    std::vector<Ref<GameObject>> doomed;
    for (const std::uint32_t root : _order) {
        if (const auto it = _objects.find(root); it != _objects.end()) doomed.push_back(it->second.object);
    }
    _objects.clear();
    _order.clear();
    for (auto& go : doomed) {
        if (go) sa::Destroy(go);
    }
}

void Session::DroppedForUnknownView(std::uint32_t viewId, const char* what) {
    if (_loggedUnknown.insert(viewId).second)
        log::Warning("[MP] {} for unknown view id {} dropped (further ones are dropped quietly)", what, viewId);
}

// ---- traffic -----------------------------------------------------------------------------------

void Session::OnInstantiate(const InstantiateInfo& object) {
    // A repeated announcement of a known object is ignored, so it is not spawned twice.
    if (_objects.count(object.viewId) != 0) return;
    const Ref<GameObject> original = Templates::Load(object.templatePath);
    if (!original) {
        log::Error("!!! Instantiate ERROR !!! no template '{}' for view {}", object.templatePath, object.viewId);
        return;
    }
    // The context remembers the one around it, so a spawn started during another spawn binds its
    // own views and then hands back to the outer one.
    SpawnContext ctx{&object, {}, _spawning};
    _spawning = &ctx;
    const Vec3 position(object.position.x, object.position.y, object.position.z);
    // The quaternion constructor takes w first, unlike the x, y, z, w order of the message.
    const Quat rotation(object.rotation.w, object.rotation.x, object.rotation.y, object.rotation.z);
    Ref<GameObject> go;
    try {
        go = sa::Instantiate(*original, position, glm::normalize(rotation));
    } catch (const std::exception& e) {
        log::Error("!!! Instantiate ERROR !!! {}: {}", object.templatePath, e.what());
    }
    _spawning = ctx.outer;
    if (!go) return;
    Entry entry{go, {}};
    for (NetworkView* v : ctx.views) entry.views.emplace_back(v);
    if (entry.views.empty())
        log::Warning("[MP] template '{}' has no NetworkView; view {} cannot take RPCs", object.templatePath, object.viewId);
    // Registered before OnNetworkInstantiate runs, so those handlers can find this object by its
    // id.
    _objects[object.viewId] = std::move(entry);
    _order.push_back(object.viewId);
    for (NetworkBehaviour* b : go->GetComponentsInChildren<NetworkBehaviour>(true)) {
        const Ref<NetworkBehaviour> alive(b);
        try {
            if (alive) b->OnNetworkInstantiate();
        } catch (const std::exception& e) {
            log::Error("!!! OnNetworkInstantiate ERROR !!! '{}': {}", b->name(), e.what());
        }
    }
}

void Session::OnDestroy(std::uint32_t viewId) {
    const auto it = _objects.find(viewId);
    if (it == _objects.end()) return;
    // Keeps the reference past the erase, which invalidates the iterator. With the entry already
    // gone, the view's later Forget finds nothing to do.
    const Ref<GameObject> go = it->second.object;
    _objects.erase(it);
    std::erase(_order, viewId);
    if (go) sa::Destroy(go);
}

void Session::OnRpc(std::uint32_t viewId, const std::string& method, const RpcArgs& args, const RpcInfo& info) {
    const auto to = ParseRpcAddress(method);
    // The method text carries the sub-view index and the name. A root beyond the mask has no room
    // for an index, so only its first view can be addressed.
    if (!to || (to->sub != 0 && viewId > kRootViewMask)) {
        log::Warning("[MP] RPC '{}' with a malformed view address dropped", method.substr(0, 64));
        return;
    }
    const std::uint32_t target = viewId | (to->sub << kSubViewShift);
    const std::string name(to->method);
    NetworkView* view = FindView(target);
    if (!view) return DroppedForUnknownView(target, "RPC");
    // The handler is told the exact view addressed, not just the object's root id.
    view->DeliverRpc(name, args, RpcInfo{info.Sender, target});
}

void Session::OnState(std::uint32_t viewId, const RpcArgs& values) {
    const auto it = _objects.find(viewId);
    if (it == _objects.end()) return DroppedForUnknownView(viewId, "stream");
    if (_client && _client->IsMine(viewId)) return;  // this client writes it
    const auto sections = ParseStreamSections(values);
    // The whole message is parsed before a value is applied, so a malformed one changes nothing.
    if (!sections) {
        log::Warning("[MP] malformed stream for view {} dropped", viewId);
        return;
    }
    for (const StreamSection& section : *sections) {
        const auto& views = it->second.views;
        if (section.view >= views.size()) continue;
        NetworkView* view = views[section.view].get();
        if (!view) continue;
        const auto first = values.begin() + static_cast<std::ptrdiff_t>(section.first);
        // Each view reads a copy of its own section only: first 1 and count 3 give values 1 to 3.
        // Reading too much in one view cannot shift the next.
        StateStream stream(Values(first, first + static_cast<std::ptrdiff_t>(section.count)));
        view->Stream(stream);
    }
}

// ---- notices -----------------------------------------------------------------------------------

void Session::OnConnectedToMaster() {
    NotifyRoomCallbacks("OnConnectedToMaster", [](RoomCallbacks& t) { t.OnConnectedToMaster(); });
}

void Session::OnJoinedRoom() {
    // Unknown ids are warned about afresh in each room.
    _loggedUnknown.clear();
    _enteredRoom = true;
    NotifyRoomCallbacks("OnJoinedRoom", [](RoomCallbacks& t) { t.OnJoinedRoom(); });
}

void Session::OnJoinRandomFailed(const std::string& reason) {
    NotifyRoomCallbacks("OnJoinRandomFailed", [&](RoomCallbacks& t) { t.OnJoinRandomFailed(reason); });
}

void Session::OnCreateRoomFailed(const std::string& reason) {
    NotifyRoomCallbacks("OnCreateRoomFailed", [&](RoomCallbacks& t) { t.OnCreateRoomFailed(reason); });
}

void Session::OnLeftRoom() {
    // The objects are dropped first, so handlers of OnLeftRoom no longer find them in the session.
    DropAllObjects();
    NotifyRoomCallbacks("OnLeftRoom", [](RoomCallbacks& t) { t.OnLeftRoom(); });
}

void Session::OnPlayerEnteredRoom(const RoomPlayer& player) {
    NotifyRoomCallbacks("OnPlayerEnteredRoom", [&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(player); });
}

void Session::OnPlayerLeftRoom(const RoomPlayer& player) {
    NotifyRoomCallbacks("OnPlayerLeftRoom", [&](RoomCallbacks& t) { t.OnPlayerLeftRoom(player); });
}

void Session::OnMasterClientSwitched(const RoomPlayer& newMaster) {
    NotifyRoomCallbacks("OnMasterClientSwitched", [&](RoomCallbacks& t) { t.OnMasterClientSwitched(newMaster); });
}

void Session::OnDisconnected(DisconnectCause cause, const std::string& reason) {
    if (!reason.empty()) log::Warning("[MP] disconnected from the rooms service: {}", reason);
    const std::string causeName = ToString(cause);
    // A requested disconnect sets neither failure text. Otherwise the message depends on the case:
    // no answer at all, an end without a reason, or a refusal that quotes the service's reason.
    if (!_enteredRoom && cause != DisconnectCause::ClientRequest) {
        // Never in a room: the player gets no match, so say it as an error, once.
        _entryFailure = cause == DisconnectCause::ConnectFailed
                            ? fmt::format("no rooms service answers at {}", _connectedAddress)
                        : reason.empty()
                            ? fmt::format("the rooms service at {} ended the connection ({})", _connectedAddress, causeName)
                            : fmt::format("the rooms service at {} refused this game: {}", _connectedAddress, reason);
        log::Error("!!! ConnectUsingSettings ERROR !!! {}", _entryFailure);
    }
    if (_enteredRoom && cause != DisconnectCause::ClientRequest) {
        _roomLost = reason.empty() ? fmt::format("the connection to the rooms service was lost ({})", causeName) : reason;
        log::Error("!!! Rooms ERROR !!! the match is over: {}", _roomLost);
    }
    // Cleared before the notice, so a handler may call Connect again at once without being turned
    // away as already connected.
    DropAllObjects();
    Retire();  // inside its own notice
    NotifyRoomCallbacks("OnDisconnected", [&](RoomCallbacks& t) { t.OnDisconnected(causeName); });
}

void Session::OnReconnecting() {
    NotifyRoomCallbacks("OnReconnecting", [](RoomCallbacks& t) { t.OnReconnecting(); });
}

void Session::OnRejoined() {
    NotifyRoomCallbacks("OnRejoined", [](RoomCallbacks& t) { t.OnRejoined(); });
}

// Refusals are only logged; no room callback is told of them.
void Session::OnServiceError(const std::string& text) { log::Warning("[MP] rooms service refused an operation: {}", text); }

}  // namespace sa::netview
