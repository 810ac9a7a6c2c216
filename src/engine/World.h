#pragma once
// The engine's one internal state: every live object, the per-hook component lists, the queues of
// work the frame loop drains (starts, destroys), scene bookkeeping and hook registrations.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine_application.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_scene.h"

namespace sa::detail {

// Friend-door into the private state of objects and components, for the engine's own files only.
struct ComponentAccess {
    static bool& awoken(Component& c) { return c._awoken; }
    static bool& started(Component& c) { return c._started; }
    static bool& startQueued(Component& c) { return c._startQueued; }
    static bool& enabledCalled(Component& c) { return c._enabledCalled; }
    static bool& destroyRequested(Component& c) { return c._destroyRequested; }
    static bool& destroyed(Component& c) { return c._destroyed; }
    static int& taskCount(Component& c) { return c._taskCount; }
    static unsigned hooks(const Component& c) { return c._hooks; }
    static void SetGameObject(Component& c, GameObject* go) { c._gameObject = go; }
    static void SetHooks(Component& c, unsigned hooks, Component::CloneFn fn) { c._hooks = hooks, c._cloneFn = fn; }
    static void Retire(Object& o) { o.Retire(); }

    static bool& activeInHierarchy(GameObject& g) { return g._activeInHierarchy; }
    static bool& goDestroyRequested(GameObject& g) { return g._destroyRequested; }
    static bool& goDestroyed(GameObject& g) { return g._destroyed; }
    static int& sceneOf(GameObject& g) { return g._scene; }
    static std::size_t& storeIndex(GameObject& g) { return g._storeIndex; }
    static bool& pendingWake(GameObject& g) { return g._pendingWake; }
    static std::vector<std::unique_ptr<Component>>& components(GameObject& g) { return g._components; }
    static GameObject* NewObject(std::string name, bool isTemplate);
    static void AttachCopy(GameObject& go, std::unique_ptr<Component> c, const Component& original);
    static void AttachTransform(Transform& t, Transform* parent, int index) { t.AttachTo(parent, index); }
    static void DetachTransform(Transform& t) { t.DetachFromParent(); }
    static std::uint64_t stamp(const Transform& t) { return t._stamp; }
};

struct SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;
};

struct SceneEntry {
    std::string name;
    int buildIndex = 0;
    SceneBuilder builder;
};

struct PendingLoad {
    int buildIndex = -1;
    std::shared_ptr<AsyncOperation> op;  // null: synchronous
};

struct DelayedDestroy {
    double at = 0.0;
    Object* object = nullptr;
    ObjectId id;
};

struct HookEntry {
    HookId id = 0;
    FrameHook where = FrameHook::Dispatch;
    std::function<void()> fn;
};

class World {
public:
    static World& Get();

    // ---- objects
    std::vector<std::unique_ptr<GameObject>> objects;  // creation order; null holes until compacted
    std::size_t objectHoles = 0;
    int wakeSuspended = 0;  // > 0 while a hierarchy is being built (clone, template, scene)
    std::vector<Ref<GameObject>> pendingWake;  // built during the batch, woken when it ends
    void WakePending();

    // ---- per-hook lists (null holes allowed; compacted after destroys)
    std::vector<Component*> fixedList, updateList, lateList;
    std::vector<Component*> startQueue;

    // ---- destroys
    std::vector<Object*> destroyQueue;  // requested this frame (each checked alive by id)
    std::vector<ObjectId> destroyQueueIds;
    std::vector<DelayedDestroy> delayed;
    std::vector<std::unique_ptr<GameObject>> graveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;

    // ---- scenes
    std::vector<SceneEntry> registry;
    std::vector<SceneData> scenes;  // by handle-1
    int activeScene = 0;
    int keptScene = 0;
    std::deque<PendingLoad> pendingLoads;

    // ---- loop
    std::vector<HookEntry> hooks;
    HookId nextHookId = 1;
    bool insideFrame = false;
    bool quitRequested = false;
    int targetFrameRate = 60;

    // Component lifecycle.
    void Wake(Component& c);             // Awake (once) then enable if enabled
    void EnableComponent(Component& c);  // OnEnable + queue Start
    void DisableComponent(Component& c); // OnDisable + stop nothing
    void RefreshActive(GameObject& go, bool parentActive);
    void Register(Component& c);         // into hook lists per its mask

    // Destruction.
    void RequestDestroy(Object& o, float delay);
    void DestroyNow(GameObject& go);     // OnDisable/OnDestroy, retire ids; memory to the graveyard
    void DestroyNow(Component& c);
    void RefreshActiveForDestroy(GameObject& go);
    void FreeImmediately();              // after DestroyNow outside the destroy phase
    void RunDestroyPhase();              // queued + due delayed destroys, then compaction and freeing
    void CompactAndFree();
    void NullOutOfLists(const Component& c);

    // Scenes.
    SceneData* SceneByHandle(int handle);
    const SceneEntry* EntryByName(std::string_view name) const;
    const SceneEntry* EntryByIndex(int buildIndex) const;
    int NewScene(std::string name, int buildIndex);
    void ActivateScene(const SceneEntry& entry);
    void ProcessSceneLoads();

    void Reset();
};

// Runs fn; an exception is logged as "!!! <what> ERROR !!! <message> (object '<name>')".
void Guarded(const char* what, const GameObject* go, const std::function<void()>& fn);
void LogHookError(const char* what, const GameObject* go, const char* message);

template <class F>
inline void CallHook(const char* what, Component& c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogHookError(what, &c.gameObject(), e.what());
    } catch (...) {
        LogHookError(what, &c.gameObject(), "unknown exception");
    }
}

// Holds component wake-ups while a hierarchy is built; wakes it when the outermost scope ends.
class WakeBatch {
public:
    WakeBatch() { ++World::Get().wakeSuspended; }
    ~WakeBatch() {
        if (--World::Get().wakeSuspended == 0) World::Get().WakePending();
    }
    WakeBatch(const WakeBatch&) = delete;
    WakeBatch& operator=(const WakeBatch&) = delete;
};

}  // namespace sa::detail
