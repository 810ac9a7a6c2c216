/*
 * Ties components to their objects and turns state changes into calls on the shared World, which
 * holds the object list and does the waking, enabling and destroying. An object starts with its
 * Transform and gains further components through Attach, which wakes them at once only if the
 * object is active and no longer being built. SetActive and SetEnabled store their flag first and
 * then call World if the change can take effect now. The lookups scan the object list in order and
 * pass over templates, inactive objects and dying ones.
 */
#include "platform/engine_gameobject.h"

#include "core/Log.h"
#include "engine/Internal.h"
#include "engine/TaskScheduler.h"
#include "engine/World.h"
#include "platform/engine_scene.h"

namespace sa {

using detail::ComponentAccess;
using detail::World;

// ---- Component ------------------------------------------------------------------------------

Component::Component(const Component& o)
    : Object(o), _cloneFn(o._cloneFn), _hooks(o._hooks), _enabled(o._enabled) {}

Component::~Component() = default;

// The base class does not know the concrete type, so copying goes through the function handed to
// Attach; without one the result is null.
std::unique_ptr<Component> Component::Clone() const { return _cloneFn ? _cloneFn(*this) : nullptr; }

// These forwarders dereference _gameObject without a test, so they may be called only once the
// component has been given its owner.
Transform& Component::transform() const { return _gameObject->transform(); }
const std::string& Component::name() const { return _gameObject->name(); }
const std::string& Component::tag() const { return _gameObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return _gameObject->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled || dynamic_cast<Transform*>(this)) return;
    _enabled = enabled;
    // Before waking and after destruction only the flag changes; World is not called.
    if (!_awoken || _destroyed) return;
    World& w = World::Get();
    // _enabledCalled tells whether the enable step has run, which keeps enable and disable calls
    // paired. Enabling a component under an inactive object just stores the flag.
    if (enabled && _gameObject->activeInHierarchy() && !_enabledCalled) {
        w.EnableComponent(*this);
    } else if (!enabled && _enabledCalled) {
        w.DisableComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const { return _enabledCalled && !_destroyed; }

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(std::string name, bool isTemplate) : _name(std::move(name)), _isTemplate(isTemplate) {
    auto t = std::make_unique<Transform>();
    ComponentAccess::SetGameObject(*t, this);
    ComponentAccess::SetHooks(*t, 0, nullptr);
    // _components owns the Transform and _transform is a plain pointer to it. The pointer survives
    // the move and later growth of the vector because the component itself stays put on the heap.
    _transform = t.get();
    _components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name) {
    GameObject* go = ComponentAccess::NewObject(std::move(name), false);
    World& w = World::Get();
    // A root has no parent to hold it back, so the parent state passed is true.
    if (!go->_pendingWake) w.RefreshActive(*go, true);
    return *go;
}

GameObject& GameObject::Create(std::string name, Transform& parent) {
    GameObject& p = parent.gameObject();
    GameObject* go = ComponentAccess::NewObject(std::move(name), p.isTemplate());
    ComponentAccess::AttachTransform(go->transform(), &parent, parent.childCount());
    // DontDestroyOnLoad changes the scene of the root alone, so the scene is read from the root
    // and not from the direct parent.
    go->_scene = p.transform().root().gameObject()._scene;
    World& w = World::Get();
    if (!go->_pendingWake) w.RefreshActive(*go, p.activeInHierarchy());
    return *go;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    World& w = World::Get();
    if (_destroyed || _pendingWake) return;  // a hierarchy still being built wakes when it is done
    const Transform* parent = _transform->parent();
    // RefreshActive receives the parent's effective state, not its own flag, so an object under an
    // inactive ancestor stays inactive although _activeSelf is now true.
    w.RefreshActive(*this, parent ? parent->gameObject().activeInHierarchy() : true);
}

Component& GameObject::Attach(std::unique_ptr<Component> c, unsigned hooks, Component::CloneFn clone) {
    ComponentAccess::SetGameObject(*c, this);
    ComponentAccess::SetHooks(*c, hooks, clone);
    Component& ref = *c;
    _components.push_back(std::move(c));
    // Receivers are registered before Wake and even while the object is inactive; templates stay
    // out of the trigger worlds.
    if (!_isTemplate && (hooks & (Component::kTrigger | Component::kTrigger2D))) detail::AddTriggerReceiver(*this, hooks);
    World& w = World::Get();
    if (!_isTemplate && !_pendingWake && _activeInHierarchy && !_destroyed) w.Wake(ref);
    return ref;
}

namespace {
// Objects that Find and tag lookups see: in loaded scenes or kept across loads, not templates.
bool Findable(const GameObject& go) {
    return !go.isTemplate() && go.activeInHierarchy() && !go.isDestroying();
}
}  // namespace

// For "/A/B/C" the leading slash is dropped, "A" is matched against root objects and "B/C" is
// resolved below the match. If that fails, the scan goes on, so a later root also named "A" can
// still supply the child. Without a slash the whole path is the root name.
Ref<GameObject> GameObject::Find(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& p : World::Get().objects) {
        if (!p || p->_transform->parent() || p->_name != rootName || !Findable(*p)) continue;
        if (slash == std::string_view::npos) return Ref<GameObject>(p.get());
        if (Transform* t = p->_transform->Find(path.substr(slash + 1)); t && Findable(t->gameObject())) {
            return Ref<GameObject>(&t->gameObject());
        }
    }
    return {};
}

Ref<GameObject> GameObject::FindWithTag(std::string_view tag) {
    for (const auto& p : World::Get().objects) {
        if (p && p->_tag == tag && Findable(*p)) return Ref<GameObject>(p.get());
    }
    return {};
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<Ref<GameObject>> out;
    for (const auto& p : World::Get().objects) {
        if (p && p->_tag == tag && Findable(*p)) out.emplace_back(p.get());
    }
    return out;
}

// ---- destroy functions ----------------------------------------------------------------------

void Destroy(Object* object, float delay) {
    if (!object || !object->id().Alive()) return;
    World::Get().RequestDestroy(*object, delay);
}

void DestroyImmediate(Object* object) {
    if (!object || !object->id().Alive()) return;
    World& w = World::Get();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        w.DestroyNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        // The rest of the class uses _transform unchecked, so a Transform has to live as long as
        // its object.
        if (dynamic_cast<Transform*>(c)) {
            log::Error("!!! DestroyImmediate ERROR !!! a Transform cannot be destroyed; destroy its object '{}'", c->name());
            return;
        }
        w.DestroyNow(*c);
    }
    w.FreeImmediately();
}

void DontDestroyOnLoad(GameObject& object) {
    // Passing a child marks its whole hierarchy, since the scene is kept on the root.
    GameObject& root = object.transform().root().gameObject();
    if (root.isTemplate()) return;
    ComponentAccess::sceneOf(root) = World::Get().keptScene;
}

}  // namespace sa
