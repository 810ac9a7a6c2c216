#pragma once
// GameObject: a named, tagged scene object with a transform and components; and the functions that
// destroy objects and keep them across scene loads.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_component.h"
#include "platform/engine_transform.h"

namespace sa {

class Scene;

class GameObject final : public Object {
public:
    // A new active object at the origin, a root of the active scene. The reference is valid this
    // frame; keep a Ref<GameObject> for longer.
    static GameObject& Create(std::string name = "GameObject");
    // A new object as a child of `parent` (local pose at the origin).
    static GameObject& Create(std::string name, Transform& parent);

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }  // "Untagged" unless set
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Transform& transform() const { return *_transform; }
    Scene scene() const;
    // A template object (held by the templates registry): never awake, never updated.
    bool isTemplate() const { return _isTemplate; }
    // Destroy was requested; the object goes at the end of the frame.
    bool isDestroying() const { return _destroyRequested; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Itself first, then its parents (only active ones unless includeInactive).
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // Itself first, then its children depth first (only active ones unless includeInactive).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Path of names from a root ("A/B/C"); a leading "/" is allowed. Only objects active in the
    // hierarchy are found, in loaded scenes and among objects kept across loads.
    static Ref<GameObject> Find(std::string_view path);
    // First active object carrying the tag, or none.
    static Ref<GameObject> FindWithTag(std::string_view tag);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

private:
    friend struct detail::ComponentAccess;
    GameObject(std::string name, bool isTemplate);
    Component& Attach(std::unique_ptr<Component> c, unsigned hooks, Component::CloneFn clone);
    template <class T>
    static void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& out);
    template <class T>
    static T* FirstInChildren(const GameObject& go, bool includeInactive);

    std::string _name;
    std::string _tag = "Untagged";
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::size_t _storeIndex = 0;
    int _scene = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _isTemplate = false;
    bool _pendingWake = false;  // built inside a batch (clone, scene) that has not finished
    bool _destroyRequested = false;
    bool _destroyed = false;
};

// Destroys an object (with its children) or a component at the end of this frame, or after `delay`
// seconds of game time. A Transform cannot be destroyed on its own; destroying twice is harmless.
void Destroy(Object* object, float delay = 0.0f);
template <class T>
void Destroy(const Ref<T>& ref, float delay = 0.0f) {
    Destroy(static_cast<Object*>(ref.get()), delay);
}
// Destroys at once (tools and tests). Never call it on an object whose hook is running.
void DestroyImmediate(Object* object);
// Keeps the object's root across scene loads.
void DontDestroyOnLoad(GameObject& object);

// ---- templates --------------------------------------------------------------------------------

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), detail::HookMaskOf<T>(), &detail::CopyComponent<T>);
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components) {
        if (c->_destroyed) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components) {
        if (c->_destroyed) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = _transform; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy()) continue;
        if (T* c = go.GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* GameObject::FirstInChildren(const GameObject& go, bool includeInactive) {
    if (!includeInactive && !go.activeInHierarchy()) return nullptr;
    if (T* c = go.GetComponent<T>()) return c;
    for (const Transform* child : go.transform().children()) {
        if (T* c = FirstInChildren<T>(child->gameObject(), includeInactive)) return c;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    return FirstInChildren<T>(*this, includeInactive);
}

template <class T>
void GameObject::CollectInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !go.activeInHierarchy()) return;
    for (const auto& c : go._components) {
        if (c->_destroyed) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const Transform* child : go.transform().children()) CollectInChildren<T>(child->gameObject(), includeInactive, out);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(*this, includeInactive, out);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _gameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace sa
