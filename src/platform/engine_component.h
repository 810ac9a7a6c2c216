#pragma once
// Component: the base of every behaviour attached to a scene object, with its lifecycle hooks.
//
// Hook order for one component: Awake (once, when its object is first active) -> OnEnable -> Start
// (once, before its first FixedUpdate/Update; may be a frame task) -> FixedUpdate / Update / LateUpdate
// every frame while enabled and active -> OnDisable (disabled, deactivated or destroyed) -> OnDestroy.
// The frame loop's full order is written down once, in engine/FrameLoop.cpp.
//
// Components are cloned with their copy constructor (Instantiate); Refs inside the cloned hierarchy
// are redirected to the copies. A component that cannot be copied overrides Clone().
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_object.h"
#include "platform/engine_task.h"

namespace sa {

class GameObject;
class Transform;
class Collider;
class Collider2D;

namespace detail {
struct ComponentAccess;
}

class Component : public Object {
public:
    ~Component() override;

    // Lifecycle hooks (override what the component needs; never call the base version).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual Task Start() { return {}; }
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // A copy of this component for a cloned object; the default uses the copy constructor when the
    // class has one and returns nullptr otherwise (the clone then lacks this component, logged).
    virtual std::unique_ptr<Component> Clone() const;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Frame tasks owned by this component: they end when it or its object is destroyed, and when
    // its object is deactivated. Starting on an inactive object logs an error and runs nothing.
    TaskId StartTask(Task task);
    void StopTask(TaskId id);
    void StopAllTasks();

    // Which hooks the class overrides (filled by AddComponent; lets the loop skip empty hooks).
    enum Hook : unsigned {
        kFixedUpdate = 1u << 0,
        kUpdate = 1u << 1,
        kLateUpdate = 1u << 2,
        kStart = 1u << 3,
        kTrigger = 1u << 4,
        kTrigger2D = 1u << 5,
        kAll = 0xffffu,
    };

protected:
    Component() = default;
    Component(const Component& o);
    Component& operator=(const Component&) { return *this; }

private:
    friend struct detail::ComponentAccess;
    friend class GameObject;
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);

    GameObject* _gameObject = nullptr;
    CloneFn _cloneFn = nullptr;
    unsigned _hooks = kAll;
    int _taskCount = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _startQueued = false;
    bool _enabledCalled = false;  // OnEnable ran and OnDisable has not
    bool _destroyRequested = false;
    bool _destroyed = false;
};

namespace detail {

// Compile-time view of which hooks T overrides. A hook declared private/protected in T counts as
// overridden (its address cannot be taken here).
#define SA_OVERRIDES(T, hook)                                                                 \
    (!requires { requires std::is_same_v<decltype(&T::hook), decltype(&Component::hook)>; })

template <class T>
constexpr unsigned HookMaskOf() {
    unsigned m = 0;
    if constexpr (SA_OVERRIDES(T, FixedUpdate)) m |= Component::kFixedUpdate;
    if constexpr (SA_OVERRIDES(T, Update)) m |= Component::kUpdate;
    if constexpr (SA_OVERRIDES(T, LateUpdate)) m |= Component::kLateUpdate;
    if constexpr (SA_OVERRIDES(T, Start)) m |= Component::kStart;
    if constexpr (SA_OVERRIDES(T, OnTriggerEnter) || SA_OVERRIDES(T, OnTriggerExit)) m |= Component::kTrigger;
    if constexpr (SA_OVERRIDES(T, OnTriggerEnter2D) || SA_OVERRIDES(T, OnTriggerExit2D)) m |= Component::kTrigger2D;
    return m;
}
#undef SA_OVERRIDES

template <class T>
std::unique_ptr<Component> CopyComponent(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(c));
    } else {
        return nullptr;
    }
}

}  // namespace detail
}  // namespace sa
