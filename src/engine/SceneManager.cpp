/*
 * Switches between registered scenes and answers queries about them. A load request looks up its
 * registry entry, then either runs at once or joins pendingLoads, which ProcessSceneLoads drains
 * in order. Both routes end in World::ActivateScene, which destroys the old scene's root objects,
 * marks its record unloaded, opens a new record and runs the builder. A Scene is only a handle
 * into World's list of records, so it can outlast the objects it stood for. Registry, records,
 * queue and active handle are all shared through World.
 */
#include <algorithm>

#include "core/Log.h"
#include "engine/Internal.h"
#include "engine/World.h"
#include "platform/engine_scene.h"

namespace sa {

using detail::ComponentAccess;
using detail::World;

struct SceneAccess {
    static Scene Make(int handle) { return Scene(handle); }
    static void SetProgress(AsyncOperation& op, float p) { op._progress = p; }
    static void SetDone(AsyncOperation& op) { op._isDone = true; }
};

namespace {
// Scene::name returns a reference, so a handle without a record needs a string that outlives the
// call.
const std::string kNoName;
constexpr int kMaxLoadsPerSwitch = 16;  // a builder that keeps loading scenes cannot hang the frame
}  // namespace

// ---- Scene ----------------------------------------------------------------------------------

const std::string& Scene::name() const {
    const auto* s = World::Get().SceneByHandle(_handle);
    return s ? s->name : kNoName;
}

int Scene::buildIndex() const {
    const auto* s = World::Get().SceneByHandle(_handle);
    return s ? s->buildIndex : -1;
}

// Stays true after a scene switch, because the old record is kept with loaded cleared. Use
// isLoaded to tell a live scene from a past one.
bool Scene::IsValid() const { return World::Get().SceneByHandle(_handle) != nullptr; }

bool Scene::isLoaded() const {
    const auto* s = World::Get().SceneByHandle(_handle);
    return s && s->loaded;
}

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<GameObject>> out;
    for (const auto& p : World::Get().objects) {
        // Children are skipped because a scene is decided at the root. Objects already being
        // destroyed are left out even though they still sit in the list.
        if (!p || p->transform().parent() || p->isTemplate() || p->isDestroying()) continue;
        if (ComponentAccess::sceneOf(*p) == _handle) out.emplace_back(p.get());
    }
    return out;
}

Scene GameObject::scene() const {
    if (_isTemplate) return {};
    // The root's value is the one that counts: SetParent does not rewrite _scene on an object that
    // gains a parent, so a child's own field may be stale.
    return SceneAccess::Make(_transform->root().gameObject()._scene);
}

// ---- World: scenes --------------------------------------------------------------------------

namespace detail {

// Handles are one-based positions in scenes: handle 1 is scenes[0], while 0, negatives and
// anything past the end give null. This relies on records being appended in order and not removed
// singly.
SceneData* World::SceneByHandle(int handle) {
    if (handle <= 0 || handle > static_cast<int>(scenes.size())) return nullptr;
    return &scenes[static_cast<std::size_t>(handle - 1)];
}

const SceneEntry* World::EntryByName(std::string_view name) const {
    for (const auto& e : registry) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const SceneEntry* World::EntryByIndex(int buildIndex) const {
    for (const auto& e : registry) {
        if (e.buildIndex == buildIndex) return &e;
    }
    return nullptr;
}

// The handle is the list size plus one, taken before the push: with two records present the new
// one gets 3. The record starts out loaded.
int World::NewScene(std::string name, int buildIndex) {
    scenes.push_back({static_cast<int>(scenes.size()) + 1, std::move(name), buildIndex, true});
    return scenes.back().handle;
}

// The old scene is torn down completely before the new record exists, so the two scenes' objects
// never mix. Objects whose root belongs to another scene, such as the kept one, are not touched.
void World::ActivateScene(const SceneEntry& entry) {
    const SceneBuilder builder = entry.builder;  // the registry may change while it runs
    const std::string name = entry.name;
    const int buildIndex = entry.buildIndex;
    const int old = activeScene;
    std::vector<GameObject*> roots;
    for (const auto& p : objects) {
        if (p && !p->transform().parent() && !p->isTemplate() && ComponentAccess::sceneOf(*p) == old) roots.push_back(p.get());
    }
    // Destroying one root may take others with it, so each is held through a Ref and checked again
    // just before its turn. Walking objects directly would also break if destruction changed that
    // list.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs) {
        if (GameObject* go = r.get()) DestroyNow(*go);
    }
    if (SceneData* s = SceneByHandle(old)) s->loaded = false;
    CompactAndFree();
    // Set before the builder runs, so a builder that asks for the active scene gets the new one.
    activeScene = NewScene(name, buildIndex);
    WakeBatch batch;
    Guarded("LoadScene", nullptr, [&] {
        if (builder) builder();
    });
}

// Runs queued loads in request order, up to the limit per call; what is left waits for the next
// call. Loads queued by a builder or a completion callback are picked up by the same loop and
// count toward the limit.
void World::ProcessSceneLoads() {
    for (int n = 0; n < kMaxLoadsPerSwitch && !pendingLoads.empty(); ++n) {
        PendingLoad& front = pendingLoads.front();
        if (front.op) {
            // 0.9 means ready but not yet activated; 1.0 is set after the builder has run.
            if (front.op->progress() < 0.9f) SceneAccess::SetProgress(*front.op, 0.9f);
            if (!front.op->allowSceneActivation) return;  // held: later loads wait behind it
        }
        // Moved out and popped first, because the builder may push to the queue while it runs.
        const PendingLoad load = std::move(front);
        pendingLoads.pop_front();
        // The queue holds a build index, not an entry pointer, so a scene registered again since
        // the request is loaded in its newest form.
        if (const SceneEntry* e = EntryByIndex(load.buildIndex)) {
            const SceneEntry entry = *e;
            ActivateScene(entry);
        }
        if (load.op) {
            // Progress and done are written before the callback, so the callback sees a finished
            // operation.
            SceneAccess::SetProgress(*load.op, 1.0f);
            SceneAccess::SetDone(*load.op);
            if (load.op->completed) {
                auto op = load.op;
                Guarded("LoadSceneAsync.completed", nullptr, [&] { op->completed(*op); });
            }
        }
    }
}

void ResetScenes() {
    World& w = World::Get();
    w.registry.clear();
    w.scenes.clear();
    w.pendingLoads.clear();
    // On the emptied list the kept scene becomes handle 1 and the active scene handle 2; the first
    // scene loaded afterwards gets 3.
    w.keptScene = w.NewScene("DontDestroyOnLoad", -1);
    w.activeScene = w.NewScene("", -1);
}

}  // namespace detail

// ---- SceneManager ---------------------------------------------------------------------------

void SceneManager::Register(std::string name, int buildIndex, SceneBuilder builder) {
    auto& reg = World::Get().registry;
    // Names and build indices both stay unique, so one call can drop two entries: with A at 1 and
    // B at 2, registering B at 1 removes both.
    std::erase_if(reg, [&](const detail::SceneEntry& e) { return e.name == name || e.buildIndex == buildIndex; });
    reg.push_back({std::move(name), buildIndex, std::move(builder)});
    std::sort(reg.begin(), reg.end(), [](const auto& a, const auto& b) { return a.buildIndex < b.buildIndex; });
}

bool SceneManager::Has(std::string_view name) { return World::Get().EntryByName(name) != nullptr; }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(World::Get().registry.size()); }

std::string SceneManager::NameOfBuildIndex(int buildIndex) {
    const auto* e = World::Get().EntryByIndex(buildIndex);
    return e ? e->name : std::string();
}

namespace {

const detail::SceneEntry* Lookup(std::string_view name) {
    const auto* e = World::Get().EntryByName(name);
    if (!e) log::Error("!!! LoadScene ERROR !!! no scene named '{}' is registered", name);
    return e;
}

const detail::SceneEntry* Lookup(int buildIndex) {
    const auto* e = World::Get().EntryByIndex(buildIndex);
    if (!e) log::Error("!!! LoadScene ERROR !!! no scene has build index {}", buildIndex);
    return e;
}

// True means the request was accepted. Inside a frame the switch is put off, since objects may be
// in use further up the call stack; outside a frame it has already happened on return.
bool LoadNow(const detail::SceneEntry* e) {
    if (!e) return false;
    World& w = World::Get();
    if (w.insideFrame) {
        w.pendingLoads.push_back({e->buildIndex, nullptr});
    } else {
        const detail::SceneEntry entry = *e;
        w.ActivateScene(entry);
    }
    return true;
}

// Queues even outside a frame, so the caller gets the operation before activation and can still
// hold it back. An unknown scene gives a null pointer.
std::shared_ptr<AsyncOperation> LoadLater(const detail::SceneEntry* e) {
    if (!e) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    World::Get().pendingLoads.push_back({e->buildIndex, op});
    return op;
}

}  // namespace

bool SceneManager::LoadScene(std::string_view name) { return LoadNow(Lookup(name)); }
bool SceneManager::LoadScene(int buildIndex) { return LoadNow(Lookup(buildIndex)); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) { return LoadLater(Lookup(name)); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) { return LoadLater(Lookup(buildIndex)); }

Scene SceneManager::GetActiveScene() { return SceneAccess::Make(World::Get().activeScene); }
Scene SceneManager::KeptScene() { return SceneAccess::Make(World::Get().keptScene); }

}  // namespace sa
