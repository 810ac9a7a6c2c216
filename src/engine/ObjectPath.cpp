/*
 * Builds the slash-joined path of an object and cuts such a path back into names.
 */
#include "engine/ObjectPath.h"

#include "platform/engine_gameobject.h"
#include "platform/engine_transform.h"

namespace sa {

std::string ObjectPath::Of(const GameObject& object) {
    std::vector<const std::string*> names;
    // The walk runs from the object up to its root, so the names are joined in reverse below.
    for (const Transform* t = &object.transform(); t; t = t->parent()) names.push_back(&t->gameObject().name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) path += '/';
        path += **it;
    }
    return path;
}

// "/A//B/" gives "A" and "B". The views point into the caller's text, which has to outlive them.
std::vector<std::string_view> ObjectPath::Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace sa
