#pragma once
// Vectors, rotations and the few geometric helpers the game's follow rules lean on.
// Axes: +X right, +Y up (height), +Z forward. The arena floor is the X-Z plane; the top-down camera
// looks down -Y with world +Z at the top of the screen and world +X to the right.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sa {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
inline Vec3 Forward() { return {0.0f, 0.0f, 1.0f}; }
inline Vec3 Up() { return {0.0f, 1.0f, 0.0f}; }
inline Vec3 Right() { return {1.0f, 0.0f, 0.0f}; }

// Rotation from Euler angles in degrees, applied about Z, then X, then Y (so yaw is outermost).
Quat Euler(float xDeg, float yDeg, float zDeg);
inline Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }
// The same angles back, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
// Rotation of `deg` degrees about `axis` (need not be unit length).
Quat AngleAxis(float deg, const Vec3& axis);
// Rotation whose forward (+Z) faces `forward` and whose up is as close to `up` as possible.
// A zero `forward` gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up());

// Both clamp t to 0..1.
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
// Treats a and b as directions from the origin: turns a's direction towards b's by t of the angle
// between them and moves the length linearly from |a| to |b|.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
// Shortest-arc spherical interpolation of unit quaternions.
Quat Slerp(const Quat& a, const Quat& b, float t);
float Angle(const Quat& a, const Quat& b);  // degrees
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float Clamp01(float v);

}  // namespace math
}  // namespace sa
