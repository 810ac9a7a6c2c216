/*
 * Forwards the match's facade calls to the static Network layer and brings that layer's events
 * back. Prepare puts a NetworkView and a MatchNetBridge beside an object's NetView. From then on
 * the bridge copies the ids into the NetView when the object is instantiated, hands arriving RPCs
 * to it, and moves its behaviours' values through the state stream. Room events come back through
 * Notices, which raises them on MatchNet. Calls about one object first look up its NetworkView,
 * and without one they do nothing or fall back to the base backend.
 */
#include "arena/NetworkMatchNet.h"

#include "core/Log.h"
#include "platform/engine.h"
#include "platform/network.h"

namespace sa {

namespace {

MatchPlayer ToMatch(const netview::Player& p) { return {p.actorNumber, p.userId, p.nickName, p.isMasterClient}; }

// A value outside the three enumerators falls through to All.
RpcTarget ToTarget(const NetTarget t) {
    switch (t) {
        case NetTarget::All: return RpcTarget::All;
        case NetTarget::Others: return RpcTarget::Others;
        case NetTarget::MasterClient: return RpcTarget::MasterClient;
    }
    return RpcTarget::All;
}

// The match's RPC names, as the network layer dispatches them.
constexpr const char* kRpcNames[] = {"RequestUpdateRanking", "ResponseUpdateRanking", "RegisterSnake", "SyncData",
                                     "OnEatFood", "Die", "InvokeDie", "CreateFood", "CreateFoodLogic", "CreateChar",
                                     "CreateCharLogic", "Setup", "OnCharWasKilled"};

// Carries one networked object's RPCs and stream between the network layer and the match's view.
class MatchNetBridge final : public NetworkBehaviour {
public:
    int streamed = 0;

    const RpcTable& Rpcs() const override {
        // Built once and shared by all bridges: a handler holds no object of its own and finds its
        // NetView through `self` on each call.
        static const RpcTable table = [] {
            RpcTable t;
            for (const char* name : kRpcNames) {
                // Capturing the bare pointer is enough, since the names are string literals and
                // outlive the table.
                t.push_back({name, [name](NetworkBehaviour& self, const RpcArgs& args, const RpcInfo& info) {
                                 if (auto* view = self.GetComponent<NetView>()) view->Receive(name, args, ToMatch(info.Sender));
                                 return true;
                             }});
            }
            return t;
        }();
        return table;
    }

    void OnNetworkInstantiate() override {
        NetView* view = GetComponent<NetView>();
        const NetworkView* nv = GetComponent<NetworkView>();
        if (!view || !nv) return;
        // The ids are filled in before Bind, so the view is already identified when MatchNet
        // receives it.
        view->viewId = nv->ViewID();
        view->ownerActor = nv->CreatorActorNr();
        view->isRoomObject = nv->IsRoomObject();
        MatchNet::Bind(*view);
    }

    void OnSerializeView(StateStream& stream) override {
        if (stream.IsWriting()) {
            NetArgs values;
            // The behaviours append to one shared list in component order, and the reader hands
            // them the same flat list, so both ends need the same behaviours in the same order.
            for (NetBehaviour* b : GetComponents<NetBehaviour>()) b->OnSerializeView(values, true);
            for (const NetArg& v : values) stream.SendNext(v);
            return;
        }
        // Observed first, so this object's values lead the stream.
        NetArgs values;
        const RpcArgs& received = stream.Values();
        // Bounded by both counts: values past `streamed` belong to other observed components, and
        // a short stream must not be indexed past its end.
        for (int i = 0; i < streamed && static_cast<std::size_t>(i) < received.size(); ++i) {
            std::visit(
                [&](const auto& sample) {
                    // The sample only supplies the type to read; ReceiveNext delivers the value
                    // itself.
                    std::remove_cvref_t<decltype(sample)> v{};
                    if (stream.ReceiveNext(v)) values.emplace_back(v);
                },
                received[static_cast<std::size_t>(i)]);
        }
        // All or nothing: with `streamed` 3 and only 2 values read, no behaviour is called and
        // each keeps its last state, rather than reading a list that is out of step.
        if (static_cast<int>(values.size()) != streamed) return;
        for (NetBehaviour* b : GetComponents<NetBehaviour>()) b->OnSerializeView(values, false);
    }
};

// Null for an object that carries no NetworkView, so callers check before use.
NetworkView* ViewOf(const NetView& view) { return view.GetComponent<NetworkView>(); }

}  // namespace

// Room notices of the network layer, raised as the facade's.
struct NetworkMatchNet::Notices final : RoomCallbacks {
    void OnConnectedToMaster() override { MatchNet::RaiseConnectedToMaster(); }
    void OnJoinRandomFailed(const std::string&) override { MatchNet::RaiseJoinRandomFailed(); }
    void OnJoinedRoom() override { MatchNet::RaiseJoinedRoom(); }
    void OnPlayerEnteredRoom(const NetPlayer& p) override { MatchNet::RaisePlayerEntered(ToMatch(p)); }
    void OnPlayerLeftRoom(const NetPlayer& p) override { MatchNet::RaisePlayerLeft(ToMatch(p)); }
    void OnMasterClientSwitched(const NetPlayer& p) override { MatchNet::RaiseMasterSwitched(ToMatch(p)); }
    void OnDisconnected(const std::string& cause) override { MatchNet::RaiseDisconnected(cause); }
};

NetworkMatchNet::NetworkMatchNet() : _notices(std::make_unique<Notices>()) {}
// Defaulted here because the unique_ptr needs Notices to be a complete type, and the header only
// declares it.
NetworkMatchNet::~NetworkMatchNet() = default;

bool NetworkMatchNet::IsConnected() const { return Network::IsConnected(); }
bool NetworkMatchNet::InRoom() const { return Network::InRoom(); }
bool NetworkMatchNet::IsMasterClient() const { return Network::IsMasterClient(); }
MatchPlayer NetworkMatchNet::LocalPlayer() const { return ToMatch(Network::LocalPlayer()); }

std::optional<MatchPlayer> NetworkMatchNet::PlayerByActor(const std::int32_t actor) const {
    for (const NetPlayer& p : Network::PlayerList())
        if (p.actorNumber == actor) return ToMatch(p);
    return std::nullopt;
}

std::vector<MatchPlayer> NetworkMatchNet::PlayerList() const {
    std::vector<MatchPlayer> out;
    for (const NetPlayer& p : Network::PlayerList()) out.push_back(ToMatch(p));
    return out;
}

std::string NetworkMatchNet::RoomName() const {
    const auto room = Network::CurrentRoom();
    return room ? room->name : std::string();
}

std::int32_t NetworkMatchNet::PlayerNumber(const std::int32_t actor) const { return PlayerNumbering::OfActor(actor); }
int NetworkMatchNet::CountOfPlayersInRooms() const { return Network::CountOfPlayersInRooms(); }

void NetworkMatchNet::Connect(const std::string& gameVersion) {
    Network::SetGameVersion(gameVersion);
    // Connect returns nothing, so a failure to start shows only in the log.
    if (!Network::ConnectUsingSettings()) log::Error("!!! ConnectNow ERROR !!! the rooms connection could not start");
}

void NetworkMatchNet::JoinRandomRoom() { Network::JoinRandomRoom(); }

void NetworkMatchNet::CreateRoom(const std::uint8_t maxPlayers, const std::int32_t playerTtl) {
    NetRoomOptions options;
    options.maxPlayers = maxPlayers;
    // A negative value keeps the default of NetRoomOptions, while 0 is passed on as a real
    // setting.
    if (playerTtl >= 0) options.playerTtlMs = playerTtl;
    options.emptyRoomTtlMs = 0;
    // A leaver's objects stay in the room, so the match itself has to decide what becomes of them.
    options.cleanupCacheOnLeave = false;
    // ToMatch copies userId for other players too, so the room has to publish it.
    options.publishUserId = true;
    Network::CreateRoom(options);
}

void NetworkMatchNet::SetNickName(const std::string& nickname) { Network::SetNickName(nickname); }
void NetworkMatchNet::LeaveRoom() { Network::LeaveRoom(); }
void NetworkMatchNet::Disconnect() { Network::Disconnect(); }

Ref<GameObject> NetworkMatchNet::Instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                                             const bool roomObject) {
    return roomObject ? Network::InstantiateRoomObject(path, position, rotation) : Network::Instantiate(path, position, rotation);
}

void NetworkMatchNet::Destroy(NetView& view) {
    if (NetworkView* nv = ViewOf(view)) Network::Destroy(*nv);
}

void NetworkMatchNet::Rpc(NetView& view, std::string_view method, const NetTarget target, NetArgs args) {
    if (NetworkView* nv = ViewOf(view)) nv->RpcWith(method, ToTarget(target), std::move(args));
}

// For a player's object the creator's actor number decides. If actor 2 made it and actor 1 asks, 2
// == 1 is false, even once actor 1 has become master. Room objects follow the network layer's own
// answer instead.
bool NetworkMatchNet::IsMine(const NetView& view) const {
    const NetworkView* nv = ViewOf(view);
    if (!nv) return MatchNetBackend::IsMine(view);
    // A player's object stays its creator's: a departed player's snake is driven by nobody.
    if (!nv->IsRoomObject()) return nv->CreatorActorNr() == Network::LocalPlayer().actorNumber;
    return nv->IsMine();
}

MatchPlayer NetworkMatchNet::Owner(const NetView& view) const {
    const NetworkView* nv = ViewOf(view);
    if (!nv) return MatchNetBackend::Owner(view);
    const auto owner = nv->Owner();
    // With no owner known the result is a default MatchPlayer, not an error.
    return owner ? ToMatch(*owner) : MatchPlayer{};
}

// `streamed` must equal the number of values the object's behaviours write together, or the
// bridge's count check drops each update. With 0 the bridge still carries RPCs but is not
// observed, so it takes no part in the stream.
void NetworkMatchNet::Prepare(GameObject& object, const int streamed) {
    auto& nv = object.AddComponent<NetworkView>();
    auto& bridge = object.AddComponent<MatchNetBridge>();
    bridge.streamed = streamed;
    if (streamed > 0) nv.Observe(bridge);
}

// Call after Prepare: without the NetworkView added there this does nothing, and the bridge must
// be observed first because it reads its values from the front of the stream.
void NetworkMatchNet::ReplicatePose(GameObject& root, GameObject& posed) {
    auto* nv = root.GetComponent<NetworkView>();
    if (!nv) return;
    nv->Observe(posed.AddComponent<TransformView>());
}

}  // namespace sa
