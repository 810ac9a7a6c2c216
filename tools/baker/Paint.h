#pragma once
// Small drawing vocabulary shared by every painter: colours, rounded shapes, shaded balls,
// soft outlines and a blurred drop shadow, all on top of Cairo.
#include <cairo.h>

#include <cstdint>

namespace sa::baker {

// A straight (not premultiplied) colour with components in 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

Rgba Hex(std::uint32_t rgb, double alpha = 1.0);
Rgba Mix(const Rgba& from, const Rgba& to, double t);
Rgba Lighter(const Rgba& c, double t);
Rgba Darker(const Rgba& c, double t);
Rgba WithAlpha(const Rgba& c, double alpha);

void SetColour(cairo_t* cr, const Rgba& c);
void CirclePath(cairo_t* cr, double cx, double cy, double r);
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
// A star with `points` tips; `inner` is the inner radius as a fraction of `r`.
void StarPath(cairo_t* cr, double cx, double cy, double r, int points, double inner, double turn = 0);

// Fills the current path with a top-down lit gradient: light from the upper left, darker rim.
void FillShaded(cairo_t* cr, const Rgba& base, double cx, double cy, double r);
// Strokes the current path (kept) with a soft darker rim of `base`.
void SoftOutline(cairo_t* cr, const Rgba& base, double width);
// A translucent white highlight on the upper left of a ball.
void Gloss(cairo_t* cr, double cx, double cy, double r, double strength = 0.35);
// A shaded ball with outline and gloss: the chunky look most round sprites start from.
void Ball(cairo_t* cr, double cx, double cy, double r, const Rgba& base, double outline = 3.0);

// Adds a soft shadow below what is already drawn on `surface` (premultiplied ARGB32).
void DropShadow(cairo_surface_t* surface, int dx, int dy, int blur, double alpha);

// Deterministic pseudo-random numbers so every bake draws the same pictures.
class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next();
    double Uniform(double lo, double hi);  // [lo, hi)
    int Range(int lo, int hi);             // [lo, hi]

private:
    std::uint64_t _state;
};

}  // namespace sa::baker
