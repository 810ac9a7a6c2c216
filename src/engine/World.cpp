/*
 * Runs the life cycle of objects and components: creation, waking, activation and destruction.
 * Objects built while wakeSuspended is above zero wait in pendingWake until WakePending settles
 * their active state and wakes them. Activation changes flow down the hierarchy through
 * RefreshActive, which wakes or disables components on the way. RequestDestroy marks and queues;
 * RunDestroyPhase later calls DestroyNow, which runs the hooks and moves ownership to the
 * graveyards. Memory is freed last, once CompactAndFree or FreeImmediately has taken the raw
 * pointers out of the per-hook lists.
 */
#include "engine/World.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/TaskScheduler.h"
#include "platform/engine_time.h"

namespace sa::detail {

World& World::Get() {
    // The scene table starts as a reset leaves it, so a program that never calls Engine::Reset still
    // has the scene of objects kept across loads.
    static World& world = [] () -> World& {
        static World w;
        // Scenes are added through w itself, since calling Get() here would re-enter the
        // initialization of the outer static.
        w.keptScene = w.NewScene("DontDestroyOnLoad", -1);
        w.activeScene = w.NewScene("", -1);
        return w;
    }();
    return world;
}

void LogHookError(const char* what, const GameObject* go, const char* message) {
    if (go) {
        log::Error("!!! {} ERROR !!! {} (object '{}')", what, message, go->name());
    } else {
        log::Error("!!! {} ERROR !!! {}", what, message);
    }
}

void Guarded(const char* what, const GameObject* go, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogHookError(what, go, e.what());
    } catch (...) {
        LogHookError(what, go, "unknown exception");
    }
}

GameObject* ComponentAccess::NewObject(std::string name, bool isTemplate) {
    World& w = World::Get();
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name), isTemplate));
    GameObject* raw = go.get();
    // The slot this object is about to take; DestroyNow uses it to find the owning pointer without
    // a search.
    raw->_storeIndex = w.objects.size();
    raw->_scene = isTemplate ? 0 : w.activeScene;
    if (!isTemplate && w.wakeSuspended > 0) {
        raw->_pendingWake = true;
        w.pendingWake.emplace_back(raw);
    }
    w.objects.push_back(std::move(go));
    return raw;
}

// ---- lifecycle -------------------------------------------------------------------------------

void World::WakePending() {
    std::vector<Ref<GameObject>> batch;
    // Emptied by a swap before any hook runs, so a nested WakeBatch inside an Awake collects and
    // wakes its own objects and leaves this batch alone.
    batch.swap(pendingWake);
    // First every object of the batch takes its active state, so each Awake sees the whole
    // hierarchy as it will be; then the components wake, in creation order (parents first).
    auto activeNow = [](GameObject& go) {
        for (Transform* t = &go.transform(); t; t = t->parent()) {
            GameObject& g = t->gameObject();
            if (!ComponentAccess::pendingWake(g)) return g.activeInHierarchy();
            if (!g.activeSelf() || g.isDestroying()) return false;
        }
        return true;
    };
    std::vector<char> active(batch.size(), 0);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (GameObject* go = batch[i].get()) active[i] = activeNow(*go);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (GameObject* go = batch[i].get()) {
            ComponentAccess::pendingWake(*go) = false;
            ComponentAccess::activeInHierarchy(*go) = active[i] != 0;
        }
    }
    for (auto& r : batch) {
        GameObject* go = r.get();
        if (!go) continue;
        auto& comps = ComponentAccess::components(*go);
        // Size and active state are read again on each turn, because a hook may add components or
        // switch the object off.
        for (std::size_t i = 0; i < comps.size() && go->activeInHierarchy(); ++i) Wake(*comps[i]);
    }
}

void World::Register(Component& c) {
    const unsigned mask = ComponentAccess::hooks(c);
    if (mask & Component::kFixedUpdate) fixedList.push_back(&c);
    if (mask & Component::kUpdate) updateList.push_back(&c);
    if (mask & Component::kLateUpdate) lateList.push_back(&c);
}

// May be called repeatedly: awoken limits Register and Awake to one run, and enabledCalled keeps
// OnEnable from running twice without an OnDisable between.
void World::Wake(Component& c) {
    GameObject& go = c.gameObject();
    if (go.isTemplate() || ComponentAccess::destroyed(c)) return;
    if (!ComponentAccess::awoken(c)) {
        ComponentAccess::awoken(c) = true;
        Register(c);
        CallHook("Awake", c, [&] { c.Awake(); });
    }
    // Tested after Awake, which may have disabled, deactivated or destroyed the component.
    if (c.enabled() && go.activeInHierarchy() && !ComponentAccess::enabledCalled(c) && !ComponentAccess::destroyed(c)) {
        EnableComponent(c);
    }
}

void World::EnableComponent(Component& c) {
    ComponentAccess::enabledCalled(c) = true;
    CallHook("OnEnable", c, [&] { c.OnEnable(); });
    // Queued only while neither mark is set, so switching a component off and on before its Start
    // does not queue it twice.
    if (!ComponentAccess::started(c) && !ComponentAccess::startQueued(c)) {
        ComponentAccess::startQueued(c) = true;
        startQueue.push_back(&c);
    }
}

void World::DisableComponent(Component& c) {
    ComponentAccess::enabledCalled(c) = false;
    CallHook("OnDisable", c, [&] { c.OnDisable(); });
}

void World::RefreshActive(GameObject& go, bool parentActive) {
    const bool now = parentActive && go.activeSelf() && !ComponentAccess::goDestroyed(go);
    bool& flag = ComponentAccess::activeInHierarchy(go);
    if (go.isTemplate()) {
        flag = now;
        for (Transform* child : go.transform().children()) RefreshActive(child->gameObject(), now);
        return;
    }
    // Children take this flag as their parentActive, so an unchanged flag ends the walk.
    if (now == flag) return;
    flag = now;
    auto& comps = ComponentAccess::components(go);
    if (now) {
        for (std::size_t i = 0; i < comps.size() && go.activeInHierarchy(); ++i) Wake(*comps[i]);
    } else {
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            if (ComponentAccess::enabledCalled(c)) DisableComponent(c);
            c.StopAllTasks();
        }
    }
    // Children follow only if this object is still in the state just entered.
    if (go.activeInHierarchy() != now) return;
    // A copy, since hooks run during the recursion may change the live child list.
    const std::vector<Transform*> children = go.transform().children();
    for (Transform* child : children) RefreshActive(child->gameObject(), now);
}

// ---- destruction ----------------------------------------------------------------------------

void World::RequestDestroy(Object& o, float delay) {
    // A delayed request sets no mark on the object, only a due time: 2 seconds asked at time 10
    // gives at = 12. The id lets RunDestroyPhase drop the entry if the object is gone by then.
    if (delay > 0.0f) {
        delayed.push_back({Time::time() + delay, &o, o.id()});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(&o)) {
        if (go->isDestroying()) return;
        ComponentAccess::goDestroyRequested(*go) = true;
    } else if (auto* c = dynamic_cast<Component*>(&o)) {
        if (dynamic_cast<Transform*>(c)) {
            log::Error("!!! Destroy ERROR !!! a Transform cannot be destroyed; destroy its object '{}'", c->name());
            return;
        }
        if (ComponentAccess::destroyRequested(*c)) return;
        ComponentAccess::destroyRequested(*c) = true;
    }
    // The two vectors run in parallel: the id at the same index tells whether the raw pointer may
    // still be followed.
    destroyQueue.push_back(&o);
    destroyQueueIds.push_back(o.id());
}

namespace {
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* child : go.transform().children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

// Hooks run before the subtree is cut from its parent, marked, retired and handed to the
// graveyard, so they still find their objects in place.
void World::DestroyNow(GameObject& go) {
    if (ComponentAccess::goDestroyed(go)) return;
    ComponentAccess::goDestroyRequested(go) = true;
    // Deactivate first so every enabled component sees OnDisable, then OnDestroy for the awoken ones.
    RefreshActiveForDestroy(go);
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    for (GameObject* g : subtree) {
        auto& comps = ComponentAccess::components(*g);
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            if (ComponentAccess::destroyed(c)) continue;
            c.StopAllTasks();
            if (ComponentAccess::awoken(c)) CallHook("OnDestroy", c, [&] { c.OnDestroy(); });
        }
    }
    if (ComponentAccess::goDestroyed(go)) return;  // an OnDestroy destroyed it at once
    if (go.transform().parent()) ComponentAccess::DetachTransform(go.transform());
    // Collected again, because the OnDestroy hooks may have added, moved or destroyed children.
    subtree.clear();
    CollectSubtree(go, subtree);
    for (GameObject* g : subtree) {
        ComponentAccess::goDestroyed(*g) = true;
        for (auto& c : ComponentAccess::components(*g)) {
            ComponentAccess::destroyed(*c) = true;
            c->StopAllTasks();
            ComponentAccess::Retire(*c);
        }
        ComponentAccess::Retire(*g);
        // Moving the owner out leaves a null slot, so the other stored indexes stay valid.
        // Destroying B in [A, B, C] gives [A, null, C]; CompactAndFree later makes it [A, C] and
        // changes C's index from 2 to 1.
        const std::size_t idx = ComponentAccess::storeIndex(*g);
        if (idx < objects.size() && objects[idx].get() == g) {
            graveyard.push_back(std::move(objects[idx]));
            ++objectHoles;
        }
    }
}

void World::RefreshActiveForDestroy(GameObject& go) {
    // Same as a deactivation of the whole subtree, without touching activeSelf.
    bool& flag = ComponentAccess::activeInHierarchy(go);
    if (!flag) return;
    flag = false;
    auto& comps = ComponentAccess::components(go);
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component& c = *comps[i];
        if (ComponentAccess::enabledCalled(c)) DisableComponent(c);
        c.StopAllTasks();
    }
    const std::vector<Transform*> children = go.transform().children();
    for (Transform* child : children) RefreshActiveForDestroy(child->gameObject());
}

void World::DestroyNow(Component& c) {
    if (ComponentAccess::destroyed(c)) return;
    ComponentAccess::destroyRequested(c) = true;
    if (ComponentAccess::enabledCalled(c)) DisableComponent(c);
    c.StopAllTasks();
    if (ComponentAccess::awoken(c)) CallHook("OnDestroy", c, [&] { c.OnDestroy(); });
    // The hook may itself have destroyed this component, in which case the rest is already done.
    if (ComponentAccess::destroyed(c)) return;
    ComponentAccess::destroyed(c) = true;
    ComponentAccess::Retire(c);
    auto& comps = ComponentAccess::components(c.gameObject());
    // c outlives the erase, because its owner moves to componentGraveyard first.
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == &c) {
            componentGraveyard.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
    }
}

void World::RunDestroyPhase() {
    if (!delayed.empty()) {
        const double now = Time::time();
        std::vector<DelayedDestroy> due;
        std::erase_if(delayed, [&](const DelayedDestroy& d) {
            if (!d.id.Alive()) return true;
            // With 0.1f asked at time 1, at is about 1.1000000015; a frame at 1.1 compares 1.10001
            // and lets it through instead of waiting one frame more.
            if (now + 1e-5 < d.at) return false;  // float delays: 0.1f is a hair above 0.1
            due.push_back(d);
            return true;
        });
        for (const auto& d : due) {
            if (d.id.Alive()) RequestDestroy(*d.object, 0.0f);
        }
    }
    // Indexed with a live size, because hooks may queue more destroys, which then run in this same
    // phase.
    for (std::size_t i = 0; i < destroyQueue.size(); ++i) {
        if (!destroyQueueIds[i].Alive()) continue;
        Object* o = destroyQueue[i];
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            DestroyNow(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            DestroyNow(*c);
        }
    }
    destroyQueue.clear();
    destroyQueueIds.clear();
    CompactAndFree();
}

void World::CompactAndFree() {
    if (graveyard.empty() && componentGraveyard.empty()) return;
    // Reads the destroyed flag through the pointer, so the lists must be filtered before the
    // graveyards are freed. Nulls come from NullOutOfLists.
    auto dead = [](Component* c) { return c == nullptr || ComponentAccess::destroyed(*c); };
    std::erase_if(fixedList, dead);
    std::erase_if(updateList, dead);
    std::erase_if(lateList, dead);
    std::erase_if(startQueue, dead);
    if (objectHoles > 0) {
        std::erase_if(objects, [](const auto& p) { return p == nullptr; });
        for (std::size_t i = 0; i < objects.size(); ++i) ComponentAccess::storeIndex(*objects[i]) = i;
        objectHoles = 0;
    }
    // Free children before parents is not needed: destructors never touch other objects.
    graveyard.clear();
    componentGraveyard.clear();
}

// Writes null instead of erasing, so the other entries keep their positions for a loop that is
// partway through a list.
void World::NullOutOfLists(const Component& c) {
    for (auto* list : {&fixedList, &updateList, &lateList, &startQueue}) {
        for (auto& p : *list) {
            if (p == &c) p = nullptr;
        }
    }
}

}  // namespace sa::detail

namespace sa::detail {

// Frees both graveyards after nulling the list entries that point into them. The null slots in
// objects, with their count, stay for a later CompactAndFree.
void World::FreeImmediately() {
    for (auto& go : graveyard) {
        for (auto& c : ComponentAccess::components(*go)) NullOutOfLists(*c);
    }
    for (auto& c : componentGraveyard) NullOutOfLists(*c);
    graveyard.clear();
    componentGraveyard.clear();
}

}  // namespace sa::detail
