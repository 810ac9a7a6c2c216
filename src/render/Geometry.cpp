/*
 * Computes rectangle overlaps and colour arithmetic, rounding float channels to bytes after
 * clamping them to 0..1.
 */
#include "render/Geometry.h"

#include <algorithm>
#include <cmath>

namespace sa::render {

namespace {
std::uint8_t ToByte(const float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
// Adding 127 rounds to the nearest value: 255 times 128 gives 128, so white leaves a tint
// unchanged.
std::uint8_t Mul(const std::uint8_t a, const std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}
}  // namespace

RectF RectF::Intersect(const RectF& o) const {
    const float left = std::max(x, o.x);
    const float top = std::max(y, o.y);
    const float right = std::min(x + w, o.x + o.w);
    const float bottom = std::min(y + h, o.y + o.h);
    // Rectangles that only touch count as apart, and sizes never turn negative.
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

Color Color::operator*(const Color& o) const { return {Mul(r, o.r), Mul(g, o.g), Mul(b, o.b), Mul(a, o.a)}; }

// Scales the present alpha instead of replacing it: 128 at 0.5 becomes 64.
Color Color::WithAlpha(const float alpha) const {
    return {r, g, b, ToByte(alpha * (static_cast<float>(a) / 255.0f))};
}

Color Color::FromFloat(const float r, const float g, const float b, const float a) {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

}  // namespace sa::render
