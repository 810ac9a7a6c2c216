#pragma once
// Template objects by path ("FoodManager/lava1", "Bot/Agent", "Apple") and cloning.
// A template is built once, on first use, by its factory into an inert object (never awake, never
// updated); clones are deep copies of it as it is then, so a change made to a template shows in
// later clones. Cloning any live object works the same way.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_gameobject.h"

namespace sa {

// Fills the template's root (named after the path's last segment) with components and children.
using TemplateFactory = std::function<void(GameObject& root)>;

class Templates {
public:
    static void Register(std::string path, TemplateFactory factory);
    static bool Has(std::string_view path);
    // The template object itself (built on first call); none for an unknown path.
    static Ref<GameObject> Load(std::string_view path);
    static std::vector<std::string> Paths();
};

// Resources-style loading of templates by path (the same registry).
class Resources {
public:
    static Ref<GameObject> Load(std::string_view path) { return Templates::Load(path); }
};

// Deep copies `original` (children and components) into the active scene, or under `parent`.
// The copy's root is named "<name>(Clone)"; Awake/OnEnable run once the whole copy is built.
Ref<GameObject> Instantiate(const GameObject& original);
// Under `parent`: worldPositionStays false keeps the original's local pose relative to the parent.
Ref<GameObject> Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays = false);
// At a world pose.
Ref<GameObject> Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
// From a registered template path; none (and an error line) for an unknown path.
Ref<GameObject> Instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
// Clones the component's object and returns the copy's matching component.
template <class T>
    requires std::is_base_of_v<Component, T>
Ref<T> Instantiate(const T& component, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

namespace detail {
Component* MatchingComponentInClone(const Component& original, GameObject& clone);
}

template <class T>
    requires std::is_base_of_v<Component, T>
Ref<T> Instantiate(const T& component, const Vec3& position, const Quat& rotation, Transform* parent) {
    Ref<GameObject> go = Instantiate(component.gameObject(), position, rotation, parent);
    if (!go) return {};
    return Ref<T>(static_cast<T*>(detail::MatchingComponentInClone(component, *go)));
}

}  // namespace sa
