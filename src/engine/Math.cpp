/*
 * Rotation and interpolation helpers over glm that keep no state. Euler angles and rotation angles
 * are degrees for callers and radians inside. Euler and EulerAngles share one rotation order and
 * must change together. Where a zero length or parallel directions would spoil a division or a
 * cross product, the functions fall back to a fixed result or a substitute axis.
 */
#include "platform/engine_math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sa::math {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Quat AngleAxis(float deg, const Vec3& axis) {
    const float len = glm::length(axis);
    if (len <= 0.0f) return Identity();
    return glm::angleAxis(deg * kDeg2Rad, axis / len);
}

Quat Euler(float xDeg, float yDeg, float zDeg) {
    // The product applies right to left: first the turn about z, then x, then y.
    return AngleAxis(yDeg, Up()) * AngleAxis(xDeg, Right()) * AngleAxis(zDeg, Forward());
}

Vec3 EulerAngles(const Quat& q) {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; R[1][2] (row 1, col 2) = -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Close to 90 degrees of pitch, from about 89.2, the y and z turns act about the same axis and
    // cannot be told apart, so the whole turn goes to y and z becomes 0.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = rad * kRad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0.0f) d += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360; this keeps the result below it.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len <= 1e-12f) return Identity();
    const Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) <= 1e-6f) {
        // Forward parallel to up: pick any perpendicular right.
        x = glm::cross(std::abs(z.y) < 0.9f ? Up() : Forward(), z);
    }
    x = glm::normalize(x);
    // up is only a hint: the real up axis is recomputed at right angles to z and x, because
    // quat_cast needs orthonormal columns.
    const Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

// Turns the direction at an even rate while the length changes linearly. From (1,0,0) to (0,3,0)
// at t = 0.5 the result points 45 degrees between them with length 2.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la <= 1e-12f || lb <= 1e-12f) return Lerp(a, b, t);
    const Vec3 da = a / la;
    const Vec3 db = b / lb;
    const float dot = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
    const float angle = std::acos(dot);
    const float length = la + (lb - la) * t;
    if (angle <= 1e-6f) return glm::normalize(da + (db - da) * t) * length;
    Vec3 axis = glm::cross(da, db);
    if (glm::length(axis) <= 1e-6f) {
        // Opposite directions: turn about any axis perpendicular to a.
        axis = glm::cross(da, std::abs(da.y) < 0.9f ? Up() : Right());
    }
    const Quat turn = glm::angleAxis(angle * t, glm::normalize(axis));
    return (turn * da) * length;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat end = b;
    float dot = glm::dot(a, b);
    // q and -q are the same rotation; flipping one end makes the blend take the shorter arc.
    if (dot < 0.0f) end = -b, dot = -dot;
    // For nearly equal rotations sin(theta) approaches 0 and would be a poor divisor, so a
    // normalized linear blend is used.
    if (dot > 0.9995f) return glm::normalize(Quat(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t,
                                                  a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t));
    const float theta = std::acos(dot);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return glm::normalize(Quat(wa * a.w + wb * end.w, wa * a.x + wb * end.x, wa * a.y + wb * end.y, wa * a.z + wb * end.z));
}

float Angle(const Quat& a, const Quat& b) {
    // Rounding can push the dot product just above 1, where acos gives NaN.
    const float dot = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return 2.0f * std::acos(dot) * kRad2Deg;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

}  // namespace sa::math
