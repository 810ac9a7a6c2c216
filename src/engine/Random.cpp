/*
 * Draws numbers, points and rotations from one shared generator, so results depend on the seed and
 * on the order of calls. Until InitState is called the sequence is that of seed 0.
 */
#include "platform/engine_random.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace sa {

namespace {

// xorshift128: small, fast and repeatable under a seed.
struct Generator {
    std::uint32_t x = 0, y = 0, z = 0, w = 0;
    void Seed(std::int32_t seed) {
        // Spread the seed over the four words; the state must not be all zero.
        std::uint32_t s = static_cast<std::uint32_t>(seed);
        auto mix = [&s] {
            s += 0x9e3779b9u;
            std::uint32_t v = s;
            v = (v ^ (v >> 16)) * 0x85ebca6bu;
            v = (v ^ (v >> 13)) * 0xc2b2ae35u;
            return v ^ (v >> 16);
        };
        x = mix(), y = mix(), z = mix(), w = mix();
        if ((x | y | z | w) == 0) w = 1;
    }
    std::uint32_t Next() {
        const std::uint32_t t = x ^ (x << 11);
        x = y, y = z, z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

Generator& Gen() {
    static Generator g = [] {
        Generator fresh;
        fresh.Seed(0);
        return fresh;
    }();
    return g;
}

}  // namespace

void Random::InitState(std::int32_t seed) { Gen().Seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // max is exclusive. The difference is taken in 64 bits because it can exceed the range of int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Scales a 32-bit draw to the span without a modulo: a draw of 0x80000000 with span 6 gives 3.
    const std::uint64_t pick = (static_cast<std::uint64_t>(Gen().Next()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(pick));
}

float Random::value() {
    // 24 bits over [0, 1], both ends reachable.
    return static_cast<float>(Gen().Next() >> 8) / static_cast<float>((1u << 24) - 1u);
}

// Unlike the int version, this one can return max.
float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vec2 Random::insideUnitCircle() {
    const float angle = value() * 2.0f * math::kPi;
    // Area grows with the square of the radius, so without the square root the points would crowd
    // the centre.
    const float r = std::sqrt(value());
    return {r * std::cos(angle), r * std::sin(angle)};
}

Vec3 Random::onUnitSphere() {
    // Equal slices of height cover equal areas of a sphere, so an even z gives an even spread.
    const float z = Range(-1.0f, 1.0f);
    const float angle = value() * 2.0f * math::kPi;
    // Keeps rounding from passing a negative number to sqrt.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

// Volume grows with the cube of the radius, hence the cube root.
Vec3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Quat Random::rotation() {
    // Uniform unit quaternion from three uniforms.
    const float u1 = value(), u2 = value() * 2.0f * math::kPi, u3 = value() * 2.0f * math::kPi;
    // The squares of a and b add up to 1, so the four parts already form a unit quaternion up to
    // rounding.
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return glm::normalize(Quat(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace sa
