// The network layer's binding of room traffic to engine objects (spawns, RPCs, state streams,
// destroys, players leaving, master switches), through the game's own entry points: the engine
// client connects to a stand-in service on 127.0.0.1 and gets into a room with one other player;
// the input then arrives as one packet from the service, followed by a marker. Nothing may crash,
// and the client must still read the marker unless the input ended the connection.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../rooms/Loopback.h"
#include "core/DeploymentSettings.h"
#include "net/wire/Enet.h"
#include "net/wire/RoomsMessages.h"
#include "platform/engine.h"
#include "platform/network.h"

namespace {

using namespace std::chrono_literals;
using namespace sa;

constexpr int32_t kMarker = 987654321;
constexpr int32_t kLocalActor = 1;
constexpr int32_t kOtherActor = 2;

// A replicated component like a player's: RPCs of every argument kind and a streamed state.
class FuzzProbe : public NetworkBehaviour {
public:
    int32_t count = 0;
    float speed = 0.0f;
    void Ping(const RpcInfo&, bool, uint8_t, int32_t, float, const std::string&) {}
    void Die(const RpcInfo&) {}
    void Grow(int32_t n) { count += n; }
    const RpcTable& Rpcs() const override {
        static const RpcTable table{RpcMethod("Ping", &FuzzProbe::Ping), RpcMethod("Die", &FuzzProbe::Die),
                                    RpcMethod("Grow", &FuzzProbe::Grow)};
        return table;
    }
    void OnSerializeView(StateStream& stream) override { stream.Serialize(count, speed); }
};

ENetHost* StandIn() {
    static wire::EnetLibrary library;
    static wire::EnetHostPtr host = [] {
        fuzz::QuietLog();
        auto h = wire::CreateServerHost("127.0.0.1", 0, 4);
        if (!h) std::abort();
        return h;
    }();
    return host.get();
}

void RegisterTemplates() {
    Templates::Register("Fuzz/Player", [](GameObject& root) {
        auto& view = root.AddComponent<NetworkView>();
        view.Observe(root.AddComponent<FuzzProbe>());
        GameObject& sync = GameObject::Create("Sync", root.transform());
        view.Observe(sync.AddComponent<TransformView>());
    });
    Templates::Register("Fuzz/Still", [](GameObject& root) { root.AddComponent<NetworkView>(); });
}

// Runs engine frames and the stand-in until the condition holds or the time is up.
template <typename Done>
bool Run(Done done, ENetPeer** peer, bool* received, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        FrameLoop::RunFrame();
        ENetEvent ev;
        while (enet_host_service(StandIn(), &ev, 1) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT && peer) *peer = ev.peer;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                if (received) *received = true;
                enet_packet_destroy(ev.packet);
            }
        }
        if (done()) return true;
    }
    return false;
}

wire::PlayerRecord Player(int32_t actor, const char* userId) {
    wire::PlayerRecord p;
    p.actor = actor;
    p.userId = userId;
    p.nickname = userId;
    p.number = actor - 1;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ENetHost* standIn = StandIn();
    Engine::Reset();
    Network::Shutdown();
    RegisterTemplates();
    Network::Configure(DeploymentSettings::Parse("[rooms]\naddress = \"127.0.0.1:" +
                                                 std::to_string(wire::BoundPort(standIn)) + "\"\napp_id = \"fuzz-app\"\n"));
    Network::SetGameVersion("1.0");
    Network::SetUserId("local");
    if (!Network::ConnectUsingSettings()) std::abort();

    ENetPeer* peer = nullptr;
    bool received = false;
    if (!Run([&] { return peer != nullptr && received; }, &peer, &received, 3s)) std::abort();
    wire::Welcome welcome;
    welcome.userId = "local";
    wire::SendBytes(peer, wire::kReliableChannel, wire::Encode(welcome));
    if (!Run([] { return Network::IsConnected(); }, nullptr, nullptr, 3s)) std::abort();

    received = false;
    NetRoomOptions options;
    options.maxPlayers = 4;
    Network::JoinRandomOrCreateRoom(options);
    if (!Run([&] { return received; }, nullptr, &received, 3s)) std::abort();
    wire::JoinedRoom joined;
    joined.roomName = "fuzz-room";
    joined.localActor = kLocalActor;
    joined.masterActor = data[0] & 1 ? kLocalActor : kOtherActor;
    joined.players = {Player(kLocalActor, "local"), Player(kOtherActor, "other")};
    joined.viewIdFirst = 1000;
    joined.viewIdCount = 1000;
    wire::SendBytes(peer, wire::kReliableChannel, wire::Encode(joined));
    if (!Run([] { return Network::InRoom(); }, nullptr, nullptr, 3s)) std::abort();
    if (data[0] & 2) (void)Network::Instantiate("Fuzz/Player", Vec3(0), math::Identity());  // one object of our own

    wire::SendBytes(peer, data[0] & 4 ? wire::kStreamChannel : wire::kReliableChannel,
                    std::vector<char>(data + 1, data + size));
    wire::PlayersInRooms marker;
    marker.count = kMarker;
    wire::SendBytes(peer, wire::kReliableChannel, wire::Encode(marker));
    enet_host_flush(standIn);
    if (!Run([] { return Network::CountOfPlayersInRooms() == kMarker || !Network::IsConnected(); }, nullptr, nullptr, 3s))
        std::abort();

    Network::Shutdown();
    Engine::Reset();
    enet_peer_reset(peer);
    return 0;
}
