#pragma once
// Small value types shared by everything that draws: pixel points, rectangles and colours. Screen
// space has its origin at the top-left, y growing downwards, in device pixels.
#include <cstdint>

namespace sa::render {

struct PointF {
    float x = 0;
    float y = 0;
};

struct RectF {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    bool Contains(const PointF p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    bool Empty() const { return w <= 0 || h <= 0; }
    // The overlap of two rectangles; empty when they do not meet.
    RectF Intersect(const RectF& o) const;
};

struct PixelSize {
    int w = 0;
    int h = 0;
    bool operator==(const PixelSize&) const = default;
};

// Straight (not premultiplied) 8-bit RGBA.
struct Color {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    bool operator==(const Color&) const = default;
    // Channel-wise product, as a tint multiplies a sprite's colours.
    Color operator*(const Color& o) const;
    Color WithAlpha(float alpha) const;
    static Color FromFloat(float r, float g, float b, float a = 1.0f);
};

}  // namespace sa::render
