// The frame loop: the one place that fixes what happens in a frame, and in which order.
//
//   1. clock         the frame's time is read (Time.deltaTime, smoothDeltaTime, frameCount)
//   2. Dispatch      hook: the rooms client delivers RPCs, stream values and notices received since
//                    the last frame
//   3. Start         components enabled since the last frame get Start (before any FixedUpdate)
//   4. fixed steps   as many as the game time needs: FixedUpdate on every component, then the
//                    trigger step (contacts found and OnTriggerEnter/Exit delivered)
//   5. Input         hook: the window feeds events; then keys/buttons/axes take this frame's values
//   6. Start         components enabled during steps 2-5
//   7. Update        on every started, enabled component of an active object
//   8. frame tasks   resume those whose wait is met (next frame, frames, seconds, until)
//   9. LateUpdate
//  10. Tweens        hook: the tween engine advances
//  11. destroys      deferred and due delayed destroys run (OnDisable, OnDestroy; references die);
//                    then pending scene loads switch scenes
//  12. Draw          hook: the renderer draws
//  13. end of frame  tasks waiting for EndOfFrame resume
//  14. AfterFrame    hook: the rooms client sends what the frame produced
//
// Components added during step 7 get Start in the next frame. An exception thrown by a component
// or a hook is logged as an error line and the frame goes on.
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/DataPaths.h"
#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/Internal.h"
#include "engine/TaskScheduler.h"
#include "engine/World.h"
#include "platform/engine_application.h"
#include "platform/engine_physics.h"
#include "platform/engine_random.h"

namespace sa {

using detail::ComponentAccess;
using detail::World;

namespace {

const char* HookName(FrameHook where) {
    switch (where) {
        case FrameHook::Dispatch: return "Dispatch";
        case FrameHook::Input: return "Input";
        case FrameHook::Tweens: return "Tweens";
        case FrameHook::Draw: return "Draw";
        case FrameHook::AfterFrame: return "AfterFrame";
    }
    return "Hook";
}

void RunHooks(FrameHook where) {
    auto& hooks = World::Get().hooks;
    // Index loop: a hook may add hooks (they run from the next frame on).
    const std::size_t n = hooks.size();
    for (std::size_t i = 0; i < n && i < hooks.size(); ++i) {
        if (hooks[i].where != where || !hooks[i].fn) continue;
        const std::function<void()> fn = hooks[i].fn;
        detail::Guarded(HookName(where), nullptr, fn);
    }
}

void RunStarts() {
    World& w = World::Get();
    for (std::size_t i = 0; i < w.startQueue.size(); ++i) {
        Component* c = w.startQueue[i];
        if (!c) continue;
        ComponentAccess::startQueued(*c) = false;
        if (ComponentAccess::destroyed(*c) || ComponentAccess::started(*c) || !c->isActiveAndEnabled()) continue;
        ComponentAccess::started(*c) = true;
        if (!(ComponentAccess::hooks(*c) & Component::kStart)) continue;
        Task task;
        detail::CallHook("Start", *c, [&] { task = c->Start(); });
        if (task.valid() && !ComponentAccess::destroyed(*c)) c->StartTask(std::move(task));
    }
    w.startQueue.clear();
}

template <class F>
void RunList(std::vector<Component*>& list, const char* what, F call) {
    const std::size_t n = list.size();  // components added meanwhile wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !ComponentAccess::started(*c) || !c->isActiveAndEnabled()) continue;
        detail::CallHook(what, *c, [&] { call(*c); });
    }
}

void RunFixedSteps() {
    auto& t = detail::TimeState::Get();
    World& w = World::Get();
    int steps = 0;
    const int maxSteps = std::max(1, static_cast<int>(Time::maximumDeltaTime() / std::max(1e-6f, Time::fixedDeltaTime())) + 1);
    while (steps < maxSteps && t.NextFixedStep()) {
        ++steps;
        t.inFixedStep = true;
        RunList(w.fixedList, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        Physics::RunTriggerStep();
        t.inFixedStep = false;
    }
    if (steps == maxSteps) t.fixedTime = std::max(t.fixedTime, t.time - t.fixedDeltaTime);  // do not spiral
}

}  // namespace

HookId FrameLoop::AddHook(FrameHook where, std::function<void()> fn) {
    World& w = World::Get();
    const HookId id = w.nextHookId++;
    w.hooks.push_back({id, where, std::move(fn)});
    return id;
}

void FrameLoop::RemoveHook(HookId id) {
    for (auto& h : World::Get().hooks) {
        if (h.id == id) h.fn = nullptr;  // erased lazily: a hook may remove itself while running
    }
}

bool FrameLoop::insideFrame() { return World::Get().insideFrame; }

void FrameLoop::RunFrame() {
    World& w = World::Get();
    auto& scheduler = detail::TaskScheduler::Get();
    w.insideFrame = true;
    detail::TimeState::Get().BeginFrame();                                            // 1
    RunHooks(FrameHook::Dispatch);                                                    // 2
    RunStarts();                                                                      // 3
    RunFixedSteps();                                                                  // 4
    RunHooks(FrameHook::Input);                                                       // 5
    detail::BeginInputFrame(Time::unscaledDeltaTime());
    RunStarts();                                                                      // 6
    RunList(w.updateList, "Update", [](Component& c) { c.Update(); });                // 7
    scheduler.ResumeFrameTasks();                                                     // 8
    RunList(w.lateList, "LateUpdate", [](Component& c) { c.LateUpdate(); });          // 9
    RunHooks(FrameHook::Tweens);                                                      // 10
    w.RunDestroyPhase();                                                              // 11
    w.ProcessSceneLoads();
    RunHooks(FrameHook::Draw);                                                        // 12
    scheduler.ResumeEndOfFrameTasks();                                                // 13
    RunHooks(FrameHook::AfterFrame);                                                  // 14
    std::erase_if(w.hooks, [](const detail::HookEntry& h) { return !h.fn; });
    w.insideFrame = false;
}

void FrameLoop::RunFrames(int n) {
    for (int i = 0; i < n && !World::Get().quitRequested; ++i) RunFrame();
}

void FrameLoop::Run() {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!World::Get().quitRequested) {
        RunFrame();
        const int fps = World::Get().targetFrameRate;
        if (fps > 0 && !Time::isFixedStep()) {
            next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            const auto now = clock::now();
            if (next > now) {
                std::this_thread::sleep_until(next);
            } else {
                next = now;  // fell behind: do not try to catch up with a burst
            }
        }
    }
    Shutdown();
}

void FrameLoop::Shutdown() {
    World& w = World::Get();
    std::vector<Ref<Component>> live;
    for (const auto& go : w.objects) {
        if (!go || go->isTemplate()) continue;
        for (const auto& c : go->components()) {
            if (ComponentAccess::awoken(*c) && !ComponentAccess::destroyed(*c)) live.emplace_back(c.get());
        }
    }
    for (auto& r : live) {
        if (Component* c = r.get()) detail::CallHook("OnApplicationQuit", *c, [&] { c->OnApplicationQuit(); });
    }
    std::vector<Ref<GameObject>> roots;
    for (const auto& go : w.objects) {
        if (go && !go->transform().parent()) roots.emplace_back(go.get());
    }
    for (auto& r : roots) {
        if (GameObject* go = r.get()) w.DestroyNow(*go);
    }
    w.destroyQueue.clear();
    w.destroyQueueIds.clear();
    w.delayed.clear();
    w.CompactAndFree();
    detail::TaskScheduler::Get().Reset();
}

// ---- Application ----------------------------------------------------------------------------

namespace {
std::filesystem::path& DataPath() {
    static std::filesystem::path p;
    return p;
}
}  // namespace

bool Application::Init(const ApplicationOptions& options, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = message;
        return false;
    };
    std::filesystem::path folder = options.dataFolder.empty() ? DefaultDataFolder() : options.dataFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create the data folder " + folder.string() + ": " + ec.message());
    DataPath() = std::filesystem::absolute(folder, ec);
    if (ec) DataPath() = folder;
    log::Options lo;
    lo.toStderr = options.logToStderr;
    if (options.logToFile) lo.file = DataPath() / "logs" / "snake-arena.log";
    log::Init(lo);
    if (options.fixedDt) {
        if (!(*options.fixedDt > 0.0) || *options.fixedDt > 1.0) return fail("--fixed-dt needs seconds in (0, 1]");
        Time::UseFixedStep(*options.fixedDt);
    } else {
        Time::UseRealClock();
    }
    if (options.seed) Random::InitState(*options.seed);
    if (options.clockUtc) {
        const auto ms = WallClock::ParseIso(*options.clockUtc);
        if (!ms) return fail("--clock needs an ISO 8601 UTC time such as 2026-12-23T10:00:00.000Z");
        WallClock::Set(*ms);
    }
    return true;
}

const std::filesystem::path& Application::persistentDataPath() {
    if (DataPath().empty()) DataPath() = DefaultDataFolder();
    return DataPath();
}
std::filesystem::path Application::streamingAssetsPath() { return StreamingAssetsFolder(); }
void Application::SetPersistentDataPath(std::filesystem::path folder) { DataPath() = std::move(folder); }
void Application::Quit() { World::Get().quitRequested = true; }
bool Application::quitRequested() { return World::Get().quitRequested; }
int Application::targetFrameRate() { return World::Get().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { World::Get().targetFrameRate = fps; }

// ---- Engine::Reset --------------------------------------------------------------------------

void Engine::Reset() {
    World& w = World::Get();
    w.quitRequested = false;
    FrameLoop::Shutdown();
    detail::ResetTemplates();  // the template objects go with everything else below
    for (auto& go : w.objects) {
        if (go) w.DestroyNow(*go);
    }
    w.CompactAndFree();
    w.objects.clear();
    w.objectHoles = 0;
    w.fixedList.clear();
    w.updateList.clear();
    w.lateList.clear();
    w.startQueue.clear();
    w.pendingWake.clear();
    w.wakeSuspended = 0;
    w.hooks.clear();
    w.insideFrame = false;
    w.quitRequested = false;
    w.targetFrameRate = 60;
    detail::ResetScenes();
    detail::ResetPhysics();
    detail::ResetInput();
    detail::TimeState::Get().Reset();
    WallClock::Follow();
    Random::InitState(0);
}

}  // namespace sa
