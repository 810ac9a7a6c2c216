#pragma once
// The names by which the automation and the UI queries point at scene objects: "Root/Child/Leaf",
// one object name per level from a root object down.
#include <string>
#include <string_view>
#include <vector>

namespace sa {

class GameObject;

class ObjectPath {
public:
    // The names from the object's root down to the object itself, joined by "/" (one per level).
    static std::string Of(const GameObject& object);
    // The names of a path, in order; empty names (a leading, doubled or trailing "/") are skipped.
    static std::vector<std::string_view> Split(std::string_view path);
};

}  // namespace sa
