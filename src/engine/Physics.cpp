/*
 * Keeps one trigger world for 3D volumes and one for 2D, and holds the exact overlap tests.
 * Colliders join their world in Awake and leave it in OnDestroy by the slot they were given, while
 * objects with trigger hooks are registered as receivers. RunTriggerStep advances both worlds with
 * the same cell size. The collider methods turn local sizes into world-space values.
 */
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Internal.h"
#include "engine/TriggerWorld.h"
#include "engine/World.h"

namespace sa {

namespace {

struct PhysicsState {
    detail::TriggerWorld world3D{false};
    detail::TriggerWorld world2D{true};
    float cellSize = 1.0f;
};

PhysicsState& State() {
    static PhysicsState s;
    return s;
}

float MaxAbs(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

}  // namespace

// ---- volumes --------------------------------------------------------------------------------

void Collider::Awake() { State().world3D.Add(*this, _slot); }
void Collider::OnDestroy() { State().world3D.Remove(_slot); }
void Collider2D::Awake() { State().world2D.Add(*this, _slot); }
void Collider2D::OnDestroy() { State().world2D.Remove(_slot); }

Vec3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }
// A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 with scale
// (1, -3, 2) gives 1.5.
float SphereCollider::worldRadius() const { return radius * MaxAbs(transform().lossyScale()); }
Bounds SphereCollider::bounds() const {
    const Vec3 c = worldCenter();
    const float r = worldRadius();
    return {c - Vec3(r), c + Vec3(r)};
}

Vec3 BoxCollider::worldCenter() const { return transform().TransformPoint(center); }
// The absolute value keeps the extents positive under a mirroring, negative scale.
Vec3 BoxCollider::worldHalfExtents() const { return glm::abs(size * transform().lossyScale()) * 0.5f; }
Bounds BoxCollider::bounds() const {
    const glm::mat3 axes = glm::mat3_cast(transform().rotation());
    const Vec3 h = worldHalfExtents();
    const Vec3 c = worldCenter();
    Vec3 e;
    // Adds up how far each rotated box axis reaches along world axis k. A box with half extents of
    // 1 turned 45 degrees about z gets about (1.41, 1.41, 1).
    for (int k = 0; k < 3; ++k) e[k] = std::abs(axes[0][k]) * h.x + std::abs(axes[1][k]) * h.y + std::abs(axes[2][k]) * h.z;
    return {c - e, c + e};
}

Vec2 CircleCollider2D::worldCenter() const {
    const Vec3 c = transform().TransformPoint(Vec3(offset, 0.0f));
    return {c.x, c.y};
}
float CircleCollider2D::worldRadius() const {
    const Vec3 s = transform().lossyScale();
    // The circle lies in the xy plane, so the z scale plays no part.
    return radius * std::max(std::abs(s.x), std::abs(s.y));
}
Bounds CircleCollider2D::bounds() const {
    const Vec2 c = worldCenter();
    const float r = worldRadius();
    return {Vec3(c.x - r, c.y - r, 0.0f), Vec3(c.x + r, c.y + r, 0.0f)};
}

void Physics::SetCellSize(float size) {
    // Zero, negative, infinite and NaN sizes are ignored and the previous size stays.
    if (size > 0.0f && std::isfinite(size)) State().cellSize = size;
}
float Physics::cellSize() { return State().cellSize; }
void Physics::RunTriggerStep() {
    State().world3D.Step(State().cellSize);
    State().world2D.Step(State().cellSize);
}
int Physics::contactCount() { return State().world3D.contactCount() + State().world2D.contactCount(); }

namespace detail {

// Both bits may be set, which registers the object in both worlds.
void AddTriggerReceiver(const GameObject& owner, unsigned hooks) {
    if (hooks & Component::kTrigger) State().world3D.AddReceiver(owner);
    if (hooks & Component::kTrigger2D) State().world2D.AddReceiver(owner);
}

void ResetPhysics() {
    State().world3D.Clear();
    State().world2D.Clear();
    State().cellSize = 1.0f;
}

// ---- narrow phase ---------------------------------------------------------------------------

namespace {

bool SphereSphere(const ShapeData& a, const ShapeData& b) {
    const Vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    // Comparing squares avoids a square root; shapes that just touch count as overlapping.
    return glm::dot(d, d) <= r * r;
}

bool SphereBox(const ShapeData& s, const ShapeData& box) {
    // The box axes are orthonormal, so the transpose is the inverse and brings the sphere's centre
    // into the box's own frame, where clamping finds the closest point. A centre inside the box
    // clamps to itself, giving distance 0 and a hit.
    const Vec3 local = glm::transpose(box.axes) * (s.center - box.center);
    const Vec3 closest = glm::clamp(local, -box.half, box.half);
    const Vec3 d = local - closest;
    return glm::dot(d, d) <= s.radius * s.radius;
}

// Separating axis test over 15 directions: three axes of each box and the nine cross products of
// their edges. A gap along one of them proves the boxes apart; if none shows a gap, they overlap.
bool BoxBox(const ShapeData& A, const ShapeData& B) {
    // Nearly parallel edges have a cross product close to zero, where rounding could show a false
    // gap. The small addition widens the projected extents to prevent that.
    constexpr float kEps = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.axes[i], B.axes[j]);
            AbsR[i][j] = std::abs(R[i][j]) + kEps;
        }
    }
    const Vec3 d = B.center - A.center;
    // The centre offset expressed in A's frame; the three loops reuse it.
    const float t[3] = {glm::dot(d, A.axes[0]), glm::dot(d, A.axes[1]), glm::dot(d, A.axes[2])};
    const Vec3& a = A.half;
    const Vec3& b = B.half;
    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
        if (std::abs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j];
        const float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(dist) > ra + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        // The other two indices in cyclic order give the cross product's terms without building
        // it: for i = 0 and j = 0 the distance is t[2] * R[1][0] - t[1] * R[2][0].
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
            const float rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            const float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(dist) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool Overlaps(const ShapeData& a, const ShapeData& b) {
    using K = ShapeData::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBox(a, b);
    // SphereBox takes the round shape first, so the arguments are swapped here.
    if (a.kind == K::Box) return SphereBox(b, a);
    if (b.kind == K::Box) return SphereBox(a, b);
    return SphereSphere(a, b);  // spheres, and circles (their z is 0)
}

}  // namespace detail
}  // namespace sa
