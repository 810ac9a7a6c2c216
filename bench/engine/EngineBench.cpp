// The frame loop and the trigger step at the sizes a full arena reaches.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine.h"

namespace sa {
namespace {

// The cheapest per-frame behaviour: nudges its object.
class Drift : public Component {
public:
    void Update() override { transform().SetLocalPosition(transform().localPosition() + Vec3(0.0f, 0.0f, 0.001f)); }
};

// Hears trigger events and does nothing with them, as a head's handler does for most contacts.
class Hearer : public Component {
public:
    int heard = 0;
    void OnTriggerEnter(Collider& /*other*/) override { ++heard; }
    void OnTriggerExit(Collider& /*other*/) override { ++heard; }
};

void BM_FrameLoop5000Objects(benchmark::State& state) {
    Engine::Reset();
    Time::UseFixedStep(1.0 / 60.0);
    for (int i = 0; i < 5000; ++i) {
        GameObject::Create("o").AddComponent<Drift>();
    }
    FrameLoop::RunFrame();  // Start runs once
    for (auto _ : state) FrameLoop::RunFrame();
    Engine::Reset();
}
BENCHMARK(BM_FrameLoop5000Objects)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TriggerStep5000Colliders(benchmark::State& state) {
    Engine::Reset();
    Random::InitState(7);
    std::vector<Transform*> moving;
    std::vector<Vec3> velocity;
    for (int i = 0; i < 5000; ++i) {
        auto& go = GameObject::Create("c");
        go.transform().SetPosition({Random::Range(-50.0f, 50.0f), 0.0f, Random::Range(-50.0f, 50.0f)});
        auto& c = go.AddComponent<SphereCollider>();
        c.radius = Random::Range(0.25f, 0.5f);
        c.isTrigger = i % 4 == 0;  // heads and food are triggers; most body parts are not
        if (c.isTrigger) go.AddComponent<Hearer>();  // every trigger heard: no pair goes untested
        moving.push_back(&go.transform());
        velocity.push_back(Vec3(Random::Range(-0.1f, 0.1f), 0.0f, Random::Range(-0.1f, 0.1f)));
    }
    // Argument: cell size in quarter units (0: the default cell).
    if (state.range(0) > 0) Physics::SetCellSize(static_cast<float>(state.range(0)) / 4.0f);
    Physics::RunTriggerStep();
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < moving.size(); ++i) {
            Vec3 p = moving[i]->localPosition() + velocity[i];
            if (p.x < -50 || p.x > 50) velocity[i].x = -velocity[i].x;
            if (p.z < -50 || p.z > 50) velocity[i].z = -velocity[i].z;
            moving[i]->SetLocalPosition(p);
        }
        state.ResumeTiming();
        Physics::RunTriggerStep();
    }
    state.counters["contacts"] = Physics::contactCount();
    Engine::Reset();
}
BENCHMARK(BM_TriggerStep5000Colliders)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same population as body parts: children of 100 snake roots, as the arena builds them.
void BM_TriggerStep5000ChildColliders(benchmark::State& state) {
    Engine::Reset();
    Random::InitState(7);
    std::vector<Transform*> roots;
    for (int s = 0; s < 100; ++s) {
        auto& root = GameObject::Create("snake");
        roots.push_back(&root.transform());
        const Vec3 start(Random::Range(-45.0f, 45.0f), 0.0f, Random::Range(-45.0f, 45.0f));
        for (int i = 0; i < 50; ++i) {
            auto& part = GameObject::Create("part", root.transform());
            part.transform().SetPosition(start + Vec3(0.0f, 0.0f, 0.3f * i));
            auto& c = part.AddComponent<SphereCollider>();
            c.radius = 0.3f;
            c.isTrigger = i == 0;
            if (i == 0) part.AddComponent<Hearer>();
        }
    }
    Physics::RunTriggerStep();
    float t = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        t += 0.02f;
        for (auto* r : roots) r->SetLocalPosition({std::sin(t) * 2.0f, 0.0f, std::cos(t) * 2.0f});
        state.ResumeTiming();
        Physics::RunTriggerStep();
    }
    state.counters["contacts"] = Physics::contactCount();
    Engine::Reset();
}
BENCHMARK(BM_TriggerStep5000ChildColliders)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sa

namespace sa {
namespace {
// The same arena standing still: the step's own cost without the timer pauses of the moving case.
void BM_TriggerStep5000StillColliders(benchmark::State& state) {
    Engine::Reset();
    Random::InitState(7);
    for (int i = 0; i < 5000; ++i) {
        auto& go = GameObject::Create("c");
        go.transform().SetPosition({Random::Range(-50.0f, 50.0f), 0.0f, Random::Range(-50.0f, 50.0f)});
        auto& c = go.AddComponent<SphereCollider>();
        c.radius = Random::Range(0.25f, 0.5f);
        c.isTrigger = i % 4 == 0;
        if (c.isTrigger) go.AddComponent<Hearer>();
    }
    for (auto _ : state) Physics::RunTriggerStep();
    state.counters["contacts"] = Physics::contactCount();
    Engine::Reset();
}
BENCHMARK(BM_TriggerStep5000StillColliders)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
}  // namespace sa

namespace sa {
namespace {
// A long body dropped as food on one spot: 2,000 overlapping pieces that hear nothing, and one head
// sweeping back and forth through them.
void BM_TriggerStepFoodPile(benchmark::State& state) {
    Engine::Reset();
    Random::InitState(11);
    for (int i = 0; i < 2000; ++i) {
        auto& piece = GameObject::Create("food");
        piece.transform().SetPosition({Random::Range(-1.0f, 1.0f), 0.0f, Random::Range(-1.0f, 1.0f)});
        auto& c = piece.AddComponent<SphereCollider>();
        c.radius = 0.3f;
        c.isTrigger = true;
    }
    auto& head = GameObject::Create("head");
    auto& volume = head.AddComponent<SphereCollider>();
    volume.radius = 0.5f;
    volume.isTrigger = true;
    head.AddComponent<Hearer>();
    Physics::RunTriggerStep();
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.05f;
        head.transform().SetPosition({3.0f * std::sin(t), 0.0f, 0.0f});
        Physics::RunTriggerStep();
    }
    state.counters["contacts"] = Physics::contactCount();
    Engine::Reset();
}
BENCHMARK(BM_TriggerStepFoodPile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
}  // namespace sa
