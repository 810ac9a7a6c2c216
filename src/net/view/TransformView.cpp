/*
 * Writes the pose into the stream on the owner; elsewhere turns each received pose into a target
 * and a speed that Update follows frame by frame. Both directions must use the same order and
 * switches, or reads fall out of step.
 */
#include "net/view/TransformView.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "net/view/Network.h"
#include "platform/engine_time.h"
#include "platform/engine_transform.h"

namespace sa {

void TransformView::OnSerializeView(StateStream& stream) {
    Transform& t = transform();
    if (stream.IsWriting()) {
        Vec3 p = t.position();
        Quat q = t.rotation();
        Vec3 s = t.localScale();
        if (SynchronizePosition) stream.Serialize(p);
        if (SynchronizeRotation) stream.Serialize(q);
        if (SynchronizeScale) stream.Serialize(s);
        return;
    }
    // Reads land in locals, so a failed stream returns before the targets or the transform change.
    Vec3 p = _targetPosition;
    Quat q = _targetRotation;
    Vec3 s = _targetScale;
    if (SynchronizePosition) stream.Serialize(p);
    if (SynchronizeRotation) stream.Serialize(q);
    if (SynchronizeScale) stream.Serialize(s);
    if (stream.Failed()) return;
    const float ticks = static_cast<float>(Network::SendRate());
    if (SynchronizePosition) {
        const float distance = glm::length(p - t.position());
        if (!_received || distance > TeleportDistance) t.SetPosition(p);
        // Closes the present gap in one tick: 0.5 units at 20 ticks a second gives 10 units per
        // second.
        _speed = distance * ticks;
        _targetPosition = p;
    }
    if (SynchronizeRotation) {
        const float len = glm::length(q);
        // A zero-length quaternion can't be normalized, so it becomes identity.
        q = len > 0.0f ? q / len : Quat(1.0f, 0.0f, 0.0f, 0.0f);
        if (!_received) t.SetRotation(q);
        _angularSpeed = math::Angle(t.rotation(), q) * ticks;
        _targetRotation = q;
    }
    if (SynchronizeScale) {
        _targetScale = s;
        t.SetLocalScale(s);
    }
    _received = true;
}

void TransformView::Update() {
    if (!_received || IsMine()) return;
    Transform& t = transform();
    const float dt = Time::deltaTime();
    if (SynchronizePosition) t.SetPosition(math::MoveTowards(t.position(), _targetPosition, _speed * dt));
    if (SynchronizeRotation) {
        // The angle is the divisor below, so zero is skipped; the cap at 1 stops a long frame
        // overshooting.
        const float angle = math::Angle(t.rotation(), _targetRotation);
        if (angle > 0.0f) t.SetRotation(math::Slerp(t.rotation(), _targetRotation, std::min(1.0f, _angularSpeed * dt / angle)));
    }
}

}  // namespace sa
