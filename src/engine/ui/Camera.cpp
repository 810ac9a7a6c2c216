/*
 * Picks the main camera and maps between world points and screen pixels. Both mappings use the
 * camera's axes and one orthographic scale for x and y, so they undo each other.
 */
#include "engine/ui/Camera.h"

#include <glm/geometric.hpp>

#include "engine/ui/Screen.h"
#include "platform/engine_gameobject.h"

namespace sa {

// The greatest depth wins; on a tie the strict comparison keeps the camera found first.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (const Ref<GameObject>& object : GameObject::FindGameObjectsWithTag("MainCamera")) {
        if (!object) continue;
        for (Camera* camera : object->GetComponents<Camera>()) {
            if (camera->isActiveAndEnabled() && (!best || camera->depth > best->depth)) best = camera;
        }
    }
    return best;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

// With orthographicSize 5 and a 1000 pixel high screen, a pixel is 0.01 units, so a point 2 units
// right of the camera lands 200 pixels right of the centre.
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Transform& t = transform();
    const Vec3 offset = world - t.position();
    const float unitsPerPixel = 2.0f * orthographicSize / static_cast<float>(Screen::height());
    const float x = glm::dot(offset, t.right()) / unitsPerPixel + static_cast<float>(Screen::width()) * 0.5f;
    const float y = glm::dot(offset, t.up()) / unitsPerPixel + static_cast<float>(Screen::height()) * 0.5f;
    return {x, y, glm::dot(offset, t.forward())};
}

// Runs the same steps backwards; `screen.z` is needed to restore the depth, and 0 gives a point in
// the camera's own plane.
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Transform& t = transform();
    const float unitsPerPixel = 2.0f * orthographicSize / static_cast<float>(Screen::height());
    const float dx = (screen.x - static_cast<float>(Screen::width()) * 0.5f) * unitsPerPixel;
    const float dy = (screen.y - static_cast<float>(Screen::height()) * 0.5f) * unitsPerPixel;
    return t.position() + t.right() * dx + t.up() * dy + t.forward() * screen.z;
}

}  // namespace sa
