/*
 * Supplies the colour arithmetic, path shapes, shading, shadow and random numbers that pictures
 * are drawn with. The path functions only add to cairo's current path; the caller then fills or
 * strokes it. FillShaded and SoftOutline keep that path so they can be chained, whereas Gloss uses
 * it up. DropShadow bypasses cairo and edits the pixels of a finished surface.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sa::baker {

// Takes red from the high byte: 0x1F2A44 gives 31, 42 and 68, each divided by 255. The alpha is
// kept separate and not multiplied in.
Rgba Hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Blends alpha too, and does not clamp t, so values outside 0 to 1 overshoot.
Rgba Mix(const Rgba& from, const Rgba& to, double t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Rgba Lighter(const Rgba& c, double t) { return Mix(c, {1, 1, 1, c.a}, t); }
Rgba Darker(const Rgba& c, double t) { return Mix(c, {0, 0, 0, c.a}, t); }
Rgba WithAlpha(const Rgba& c, double alpha) { return {c.r, c.g, c.b, alpha}; }

void SetColour(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void CirclePath(cairo_t* cr, double cx, double cy, double r) {
    // Without a new sub-path, cairo would draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
}

// Scales a unit circle, then restores the matrix while the path remains, so a later stroke has
// even width. Neither radius may be zero, as cairo cannot invert such a scale.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    CirclePath(cr, 0, 0, 1);
    cairo_restore(cr);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius so opposite corners cannot overlap: a 100 by 20 box with r = 30 gets 10.
    // Cairo joins the four arcs with straight edges.
    r = std::min({r, w / 2, h / 2});
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double r, int points, double inner, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate in equal steps, 36 degrees apart for five points. Subtracting
        // a quarter turn puts the first tip at the top, because y grows downwards.
        const double a = turn - std::numbers::pi / 2 + i * std::numbers::pi / points;
        const double rr = (i % 2 == 0) ? r : r * inner;
        if (i == 0) {
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        } else {
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

void FillShaded(cairo_t* cr, const Rgba& base, double cx, double cy, double r) {
    // The light centre sits up and to the left. The outer circle reaches slightly past r, so the
    // darkest tone is not quite reached at the rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.05);
    const Rgba hi = Lighter(base, 0.35);
    const Rgba lo = Darker(base, 0.28);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, base.a);
    cairo_pattern_add_color_stop_rgba(g, 0.55, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, base.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

void SoftOutline(cairo_t* cr, const Rgba& base, double width) {
    SetColour(cr, WithAlpha(Darker(base, 0.45), 0.9 * base.a));
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The stroke straddles the path, so half of the width lies outside the shape and needs room on
    // the surface.
    cairo_stroke_preserve(cr);
}

void Gloss(cairo_t* cr, double cx, double cy, double r, double strength) {
    const double gx = cx - r * 0.32;
    const double gy = cy - r * 0.38;
    cairo_pattern_t* g = cairo_pattern_create_radial(gx, gy, 0, gx, gy, r * 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, strength);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    // Adds to the current path, so leftovers from earlier drawing would be filled as well; callers
    // must clear the path first.
    EllipsePath(cr, gx, gy, r * 0.5, r * 0.38);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void Ball(cairo_t* cr, double cx, double cy, double r, const Rgba& base, double outline) {
    cairo_new_path(cr);
    CirclePath(cr, cx, cy, r);
    FillShaded(cr, base, cx, cy, r);
    if (outline > 0) {
        SoftOutline(cr, base, outline);
    }
    // The fill and outline kept the circle, which has to go before Gloss adds its own ellipse.
    cairo_new_path(cr);
    Gloss(cr, cx, cy, r);
}

namespace {

// One horizontal then one vertical running-sum box blur pass over a single channel.
void BoxBlur(std::vector<float>& v, int w, int h, int radius) {
    // The horizontal pass writes here so that its averages read only unblurred values; the
    // vertical pass then reads this and writes back to v.
    std::vector<float> tmp(v.size());
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                // Beyond the border the edge pixel is repeated, so the divisor stays right. At x =
                // 0 with radius 2 the columns read are 0, 0, 0, 1 and 2.
                const int xx = std::clamp(x + k, 0, w - 1);
                sum += v[static_cast<size_t>(y * w + xx)];
            }
            tmp[static_cast<size_t>(y * w + x)] = sum * norm;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int yy = std::clamp(y + k, 0, h - 1);
                sum += tmp[static_cast<size_t>(yy * w + x)];
            }
            v[static_cast<size_t>(y * w + x)] = sum * norm;
        }
    }
}

}  // namespace

// Expects an image surface with 32-bit pixels and alpha in the top byte. The shadow cannot leave
// the surface, so the picture needs an empty margin for the offset and blur.
void DropShadow(cairo_surface_t* surface, int dx, int dy, int blur, double alpha) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<float> shadow(static_cast<size_t>(w * h), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Looks backwards from the target, so a positive dx or dy moves the shadow right or
            // down. Pixels whose source lies outside keep zero.
            const int sx = x - dx;
            const int sy = y - dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                continue;
            }
            const auto* px = reinterpret_cast<const std::uint32_t*>(data + sy * stride) + sx;
            shadow[static_cast<size_t>(y * w + x)] = static_cast<float>((*px >> 24) & 0xFF) / 255.0f;
        }
    }
    // Two box passes give a softer falloff than one and spread the shadow up to twice the blur
    // distance.
    if (blur > 0) {
        BoxBlur(shadow, w, h, blur);
        BoxBlur(shadow, w, h, blur);
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = row[x];
            const double srcA = ((px >> 24) & 0xFF) / 255.0;
            const double shA = shadow[static_cast<size_t>(y * w + x)] * alpha;
            // Shadow is black, so only the alpha grows; colour channels are already premultiplied.
            const double outA = srcA + shA * (1.0 - srcA);
            // Places the shadow beneath the picture: an opaque pixel stays at 255, while an empty
            // one under full shadow with alpha 0.4 becomes 102.
            const auto a = static_cast<std::uint32_t>(std::lround(std::clamp(outA, 0.0, 1.0) * 255.0));
            row[x] = (a << 24) | (px & 0x00FFFFFF);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// The state advances by a fixed amount per call, so equal starting states give equal sequences.
// The unsigned overflow wraps by definition and is part of the mixing.
std::uint64_t Random::Next() {
    // splitmix64: tiny, fast and well mixed; enough for decoration placement.
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::Uniform(double lo, double hi) {
    // Keeps the top 53 bits, which a double holds exactly, so the fraction is at least 0 and below
    // 1.
    return lo + (hi - lo) * (static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53));
}

int Random::Range(int lo, int hi) {
    // Both ends are included: for 3 to 5 the remainder is 0, 1 or 2. hi must not be below lo,
    // since lo - 1 would make the divisor zero.
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
}

}  // namespace sa::baker
