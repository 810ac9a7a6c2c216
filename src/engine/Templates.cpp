/*
 * Builds template objects on demand and copies object trees. Templates::Load runs a registered
 * factory once and caches the result; Instantiate hands a template or a live object to Clone.
 * Clone works in passes: it lists the originals, copies objects and transforms, copies components,
 * then patches references that pointed at components not yet copied. While components are copied,
 * gCloneContext lets RemapForClone redirect references inside the tree to their copies, whereas
 * references leaving the tree stay as they are.
 */
#include "platform/engine_templates.h"

#include <map>
#include <typeinfo>
#include <unordered_map>

#include "core/Log.h"
#include "engine/Internal.h"
#include "engine/World.h"

namespace sa {

using detail::ComponentAccess;
using detail::World;

namespace detail {

// Lives for one Clone call. A key in copies means the object belongs to the cloned tree, even
// while its value is still null.
struct CloneContext {
    std::unordered_map<const Object*, Object*> copies;  // original -> copy (nullptr: not made yet)
    // A reference inside a copy that must be rewritten once its target's copy exists.
    struct Fixup {
        void* ref;
        Object* target;
        RefPatch patch;
    };
    std::vector<Fixup> fixups;
};

// Needs gCloneContext to be set. If component 1 refers to component 2 of the same object, 2 has no
// copy yet and a fixup is stored; a reference from 2 back to 1 resolves at once.
Object* RemapForClone(Object* target, void* ref, RefPatch patch) {
    CloneContext& ctx = *gCloneContext;
    const auto it = ctx.copies.find(target);
    if (it == ctx.copies.end()) return target;
    if (it->second) return it->second;
    ctx.fixups.push_back({ref, target, patch});
    return target;
}

}  // namespace detail

namespace {

struct TemplateRegistry {
    // The transparent comparison lets lookups use a string_view without building a string.
    std::map<std::string, TemplateFactory, std::less<>> factories;
    std::map<std::string, Ref<GameObject>, std::less<>> built;
};

TemplateRegistry& Registry() {
    // Created on first use, so registration works even from static initializers elsewhere.
    static TemplateRegistry r;
    return r;
}

// "enemies/boss" gives "boss"; a path without a slash is returned whole.
std::string LastSegment(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Must finish before component copying, because a missing key is read as a target outside the tree
// and would leave the copy pointing at the original.
void CollectOriginals(const GameObject& go, detail::CloneContext& ctx) {
    ctx.copies.emplace(&go, nullptr);
    for (const auto& c : go.components()) ctx.copies.emplace(c.get(), nullptr);
    for (const Transform* child : go.transform().children()) CollectOriginals(child->gameObject(), ctx);
}

// Copies the whole hierarchy before other components, so references to objects and transforms
// inside the tree can be resolved directly later.
GameObject* CopyObjects(const GameObject& original, Transform* parent, bool asTemplate, detail::CloneContext& ctx) {
    GameObject* copy = ComponentAccess::NewObject(original.name(), asTemplate);
    copy->SetTag(original.tag());
    Transform& t = copy->transform();
    const Transform& o = original.transform();
    t.SetLocalPosition(o.localPosition());
    t.SetLocalRotation(o.localRotation());
    t.SetLocalScale(o.localScale());
    if (parent) {
        // Appending keeps the children in their original order, which CopyComponents relies on to
        // pair them by index.
        ComponentAccess::AttachTransform(t, parent, parent->childCount());
        ComponentAccess::sceneOf(*copy) = ComponentAccess::sceneOf(parent->root().gameObject());
    }
    if (!original.activeSelf()) copy->SetActive(false);
    ctx.copies[&original] = copy;
    ctx.copies[&o] = &t;
    for (const Transform* child : o.children()) CopyObjects(child->gameObject(), &t, asTemplate, ctx);
    return copy;
}

// A component that fails to copy is logged and left out, and the rest continue. Its entry in
// copies stays null, and later component indices in the clone shift down by one.
void CopyComponents(const GameObject& original, GameObject& copy, detail::CloneContext& ctx) {
    const auto& comps = original.components();
    for (std::size_t i = 1; i < comps.size(); ++i) {  // 0 is the Transform, copied with the object
        const Component& c = *comps[i];
        std::unique_ptr<Component> dup;
        try {
            dup = c.Clone();
        } catch (const std::exception& e) {
            detail::LogHookError("Instantiate", &original, e.what());
        }
        if (!dup) {
            log::Error("!!! Instantiate ERROR !!! a component of '{}' cannot be copied; the clone lacks it", original.name());
            continue;
        }
        Component* raw = dup.get();
        ComponentAccess::AttachCopy(copy, std::move(dup), c);
        ctx.copies[&c] = raw;
    }
    const auto& originals = original.transform().children();
    const auto& copies = copy.transform().children();
    for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i) {
        CopyComponents(originals[i]->gameObject(), copies[i]->gameObject(), ctx);
    }
}

struct Pose {
    Vec3 position;
    Quat rotation;
};

// An explicit world pose wins over keepWorld; with neither, the copied local pose applies under
// the new parent. Scale is kept as the local value in each case. A dead original gives an empty
// Ref.
Ref<GameObject> Clone(const GameObject& original, Transform* parent, const Pose* worldPose, bool keepWorld) {
    if (!original.id().Alive()) return {};
    // A clone is a template only when placed under one, so instantiating a template elsewhere
    // gives an ordinary object.
    const bool asTemplate = parent && parent->gameObject().isTemplate();
    // Opened before the first object is made and held until return, so it spans reference patching
    // and placement.
    detail::WakeBatch batch;
    detail::CloneContext ctx;
    CollectOriginals(original, ctx);
    const Vec3 originalWorldPos = original.transform().position();
    const Quat originalWorldRot = original.transform().rotation();
    GameObject* root = CopyObjects(original, parent, asTemplate, ctx);
    root->SetName(original.name() + "(Clone)");
    // Saved and restored because copying a component may itself instantiate something, which needs
    // its own context.
    detail::CloneContext* outer = detail::gCloneContext;
    detail::gCloneContext = &ctx;
    CopyComponents(original, *root, ctx);
    detail::gCloneContext = outer;
    // References to a component that could not be copied are patched with null instead of the
    // original.
    for (const auto& f : ctx.fixups) f.patch(f.ref, ctx.copies[f.target]);
    if (worldPose) {
        root->transform().SetPosition(worldPose->position);
        root->transform().SetRotation(worldPose->rotation);
    } else if (keepWorld) {
        // For an original at local x 1 under an unrotated, unscaled parent at x 10, a clone
        // without a parent lands at x 11.
        root->transform().SetPosition(originalWorldPos);
        root->transform().SetRotation(originalWorldRot);
    }
    return Ref<GameObject>(root);
}

}  // namespace

void detail::ComponentAccess::AttachCopy(GameObject& go, std::unique_ptr<Component> c, const Component& original) {
    // The copy is known here only as a Component, so its _hooks and _cloneFn are taken from the
    // original.
    go.Attach(std::move(c), original._hooks, original._cloneFn);
}

// ---- Templates ------------------------------------------------------------------------------

void Templates::Register(std::string path, TemplateFactory factory) {
    auto& r = Registry();
    // A template already built from the old factory is destroyed, so the next Load builds from the
    // new one.
    if (auto it = r.built.find(path); it != r.built.end()) {
        DestroyImmediate(it->second.get());
        r.built.erase(it);
    }
    r.factories[std::move(path)] = std::move(factory);
}

// Asks about registration alone; the template need not have been built yet.
bool Templates::Has(std::string_view path) { return Registry().factories.find(path) != Registry().factories.end(); }

Ref<GameObject> Templates::Load(std::string_view path) {
    auto& r = Registry();
    // A cached template that has since been destroyed reads as empty and is built again.
    if (auto it = r.built.find(path); it != r.built.end() && it->second) return it->second;
    const auto f = r.factories.find(path);
    if (f == r.factories.end()) return {};
    GameObject* root = ComponentAccess::NewObject(LastSegment(path), true);
    World::Get().RefreshActive(*root, true);
    // Copied because the factory may register templates itself and replace the stored function
    // while it runs.
    const TemplateFactory factory = f->second;
    detail::Guarded("Template", root, [&] { factory(*root); });
    Ref<GameObject> ref(root);
    r.built[std::string(path)] = ref;
    return ref;
}

std::vector<std::string> Templates::Paths() {
    std::vector<std::string> out;
    // The map is ordered, so paths come out sorted.
    for (const auto& [path, f] : Registry().factories) out.push_back(path);
    return out;
}

// ---- Instantiate ----------------------------------------------------------------------------

Ref<GameObject> Instantiate(const GameObject& original) { return Clone(original, nullptr, nullptr, true); }

Ref<GameObject> Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return Clone(original, parent, nullptr, worldPositionStays);
}

Ref<GameObject> Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    const Pose pose{position, rotation};
    return Clone(original, parent, &pose, false);
}

Ref<GameObject> Instantiate(std::string_view path, const Vec3& position, const Quat& rotation, Transform* parent) {
    Ref<GameObject> t = Templates::Load(path);
    if (!t) {
        log::Error("!!! Instantiate ERROR !!! no template at '{}'", path);
        return {};
    }
    return Instantiate(*t, position, rotation, parent);
}

Component* detail::MatchingComponentInClone(const Component& original, GameObject& clone) {
    // The clone was made from the component's own object: same index, unless an earlier component
    // could not be copied, which shifts it down; match by type from that index down.
    const auto& oc = original.gameObject().components();
    const auto& cc = clone.components();
    std::size_t index = 0;
    while (index < oc.size() && oc[index].get() != &original) ++index;
    // The Transform at index 0 keeps the list non-empty, so size minus one cannot wrap. With the
    // original at index 3 and one earlier copy missing, the search starts at 3 and finds the match
    // at 2.
    for (std::size_t i = std::min(index, cc.size() - 1) + 1; i-- > 0;) {
        if (typeid(*cc[i]) == typeid(original)) return cc[i].get();
    }
    return nullptr;
}

namespace detail {
void ResetTemplates() {
    // Drops the references and factories without destroying any built object here.
    auto& r = Registry();
    r.built.clear();
    r.factories.clear();
}
}  // namespace detail

}  // namespace sa
