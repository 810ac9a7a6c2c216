#pragma once
// Replicates its object's pose from the owner: world position, world rotation and local scale each
// network tick. The other clients move toward the newest pose at the pace that reaches it by the
// next tick, so a remote object glides instead of jumping 20 times a second.
#include "net/view/NetworkBehaviour.h"
#include "platform/engine_math.h"

namespace sa {

class TransformView final : public NetworkBehaviour {
public:
    bool SynchronizePosition = true;
    bool SynchronizeRotation = true;
    bool SynchronizeScale = true;
    // A received jump longer than this (units) is taken at once.
    float TeleportDistance = 10.0f;

    void OnSerializeView(StateStream& stream) override;
    void Update() override;

    bool HasReceived() const { return _received; }
    const Vec3& TargetPosition() const { return _targetPosition; }
    const Quat& TargetRotation() const { return _targetRotation; }

private:
    Vec3 _targetPosition{0.0f};
    Quat _targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 _targetScale{1.0f};
    float _speed = 0.0f;         // units per second toward the target
    float _angularSpeed = 0.0f;  // degrees per second toward the target
    bool _received = false;
};

}  // namespace sa
