// What the replication layer costs a client per message: spawning an object from its template (a
// late joiner replays the whole field), delivering an RPC to its handler, and writing and reading one
// object's state tick. No network: the traffic is handed to the layer as the rooms client would.
#include <benchmark/benchmark.h>

#include "net/view/Session.h"
#include "platform/engine.h"
#include "platform/network.h"

namespace {

using namespace sa;

// A snake controller's shape: three stream values and a two-int RPC.
class Controller final : public NetworkBehaviour {
public:
    bool IsDead = false, IsBoosting = false;
    float Speed = 3.0f;
    int32_t eaten = 0;
    void OnEatFood(const RpcInfo& /*info*/, int32_t /*ownerId*/, int32_t /*viewId*/) { ++eaten; }
    const RpcTable& Rpcs() const override {
        static const RpcTable table{RpcMethod("OnEatFood", &Controller::OnEatFood)};
        return table;
    }
    void OnSerializeView(StateStream& stream) override { stream.Serialize(IsDead, IsBoosting, Speed); }
};

void Setup() {
    Engine::Reset();
    Network::Shutdown();
    Templates::Register("Bench/Player", [](GameObject& root) {
        auto& view = root.AddComponent<NetworkView>();
        view.Observe(root.AddComponent<Controller>());
        GameObject& sync = GameObject::Create("Sync", root.transform());
        view.Observe(sync.AddComponent<TransformView>());
    });
    Templates::Register("Bench/Food", [](GameObject& root) {
        root.SetTag("Food");
        root.AddComponent<NetworkView>();
    });
}

InstantiateInfo SpawnOf(uint32_t id, const char* path) {
    InstantiateInfo s;
    s.viewId = id;
    s.ownerActor = 2;
    s.templatePath = path;
    return s;
}

void BM_SpawnAndDestroyFood(benchmark::State& state) {
    Setup();
    auto& session = netview::Session::Get();
    uint32_t id = 1;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) session.OnInstantiate(SpawnOf(id + i, "Bench/Food"));
        for (int i = 0; i < 100; ++i) session.OnDestroy(id + i);
        FrameLoop::RunFrame();  // the destroys happen at the end of the frame
        id += 100;
    }
    state.SetItemsProcessed(state.iterations() * 100);
    Network::Shutdown();
    Engine::Reset();
}
BENCHMARK(BM_SpawnAndDestroyFood);

void BM_DeliverRpc(benchmark::State& state) {
    Setup();
    auto& session = netview::Session::Get();
    session.OnInstantiate(SpawnOf(7, "Bench/Player"));
    const netview::Values args{int32_t{7}, int32_t{99}};
    RpcInfo sender;
    sender.Sender.actorNumber = 2;
    sender.Sender.userId = "u2";
    for (auto _ : state) session.OnRpc(7, "OnEatFood", args, sender);
    benchmark::DoNotOptimize(Network::FindView(7)->GetComponent<Controller>()->eaten);
    state.SetItemsProcessed(state.iterations());
    Network::Shutdown();
    Engine::Reset();
}
BENCHMARK(BM_DeliverRpc);

void BM_WriteStateTick(benchmark::State& state) {
    Setup();
    auto& session = netview::Session::Get();
    session.OnInstantiate(SpawnOf(7, "Bench/Player"));
    NetworkView* view = Network::FindView(7);
    for (auto _ : state) {
        StateStream stream;
        view->Stream(stream);
        benchmark::DoNotOptimize(stream.Count());
    }
    state.SetItemsProcessed(state.iterations());
    Network::Shutdown();
    Engine::Reset();
}
BENCHMARK(BM_WriteStateTick);

void BM_ReadStateTick(benchmark::State& state) {
    Setup();
    auto& session = netview::Session::Get();
    session.OnInstantiate(SpawnOf(7, "Bench/Player"));
    StateStream written;
    Network::FindView(7)->Stream(written);
    netview::Values tick{uint8_t{0}, static_cast<uint8_t>(written.Count())};
    for (const auto& v : written.Values()) tick.push_back(v);
    for (auto _ : state) session.OnState(7, tick);
    state.SetItemsProcessed(state.iterations());
    Network::Shutdown();
    Engine::Reset();
}
BENCHMARK(BM_ReadStateTick);

}  // namespace
