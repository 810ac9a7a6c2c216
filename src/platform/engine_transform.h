#pragma once
// Transform: where a scene object is (position, rotation as a unit quaternion, local scale) and its
// place in the hierarchy. Every GameObject has exactly one, created with it.
// Forward is +Z, up is +Y, right is +X of the object's rotation (see engine_math.h for the axes).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform& o);

    // World space.
    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    // Componentwise product of the scales up the chain (exact without rotated non-uniform scales).
    Vec3 lossyScale() const;

    // Relative to the parent.
    const Vec3& localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& p);
    const Quat& localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& q);
    const Vec3& localScale() const { return _localScale; }
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& deg);
    Vec3 eulerAngles() const;
    void SetEulerAngles(const Vec3& deg);

    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;

    void Translate(const Vec3& delta, bool worldSpace = false);  // like the engine default: local axes
    void Rotate(const Vec3& eulerDeg, bool worldSpace = false);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = math::Up());

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;
    Vec3 InverseTransformDirection(const Vec3& world) const;

    // Hierarchy.
    Transform* parent() const { return _parent; }
    Transform& root();
    // worldPositionStays keeps the world pose (changing the local one); false keeps the local pose.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;  // nullptr when out of range
    const std::vector<Transform*>& children() const { return _children; }
    // A direct child by name, or a path of names "A/B/C" below this transform; nullptr if none.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;  // true for itself too
    void DetachChildren();

private:
    friend struct detail::ComponentAccess;
    void AttachTo(Transform* parent, int index);
    void DetachFromParent();
    void Touch();  // the local pose or the parent changed


    // When the local pose or the parent last changed, on an engine-wide rising count: a cached world
    // pose is still right while the highest stamp up the chain is the one it was computed at.
    // Kept beside the pose so a reader of both touches few cache lines.
    std::uint64_t _stamp = 0;
    Transform* _parent = nullptr;
    Vec3 _localPosition{0.0f};
    Quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 _localScale{1.0f};
    std::vector<Transform*> _children;
};

}  // namespace sa
