/*
 * Moves the camera each frame to a point kHeight above its target, which FindTarget or GameManager
 * sets; with no target it stays put.
 */
#include "arena/CameraFollow.h"

#include <algorithm>

#include "platform/visuals.h"

namespace sa {

void CameraFollow::Update() {
    if (!target) return;
    const Vec3 t = target->position();
    const Vec3 goal{t.x, t.y + kHeight, t.z};
    // The cap stops overshoot: a deltaTime of 0.016 gives 4.8, cut to 1.
    transform().SetPosition(math::Lerp(transform().position(), goal, std::min(1.0f, Time::deltaTime() * kRate)));
}

void CameraFollow::FindTarget() {
    const Ref<GameObject> player = GameObject::FindWithTag("Player");
    target = player ? Ref<Transform>(player->transform()) : Ref<Transform>();
}

void CameraFollow::changeCameraScale(const float scale) {
    if (myCamera) myCamera->orthographicSize = scale;
}

}  // namespace sa
