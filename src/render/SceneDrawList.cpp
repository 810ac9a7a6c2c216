/*
 * Projects world items onto the painter's surface and draws them in one pass. Draw sorts an index
 * list over the sprites, converts each position with WorldToScreen, drops what falls outside the
 * screen, then handles particles and finally hands over to DrawLabels. Items stay in the lists
 * after drawing, so without a Clear between frames they pile up and are drawn again.
 */
#include "render/SceneDrawList.h"

#include <algorithm>
#include <cmath>

#include "render/Painter.h"

namespace sa::render {

// The screen height spans twice orthographicSize, so 720 pixels at size 5 give 72 pixels per unit.
// A size of zero or less yields 1 instead of dividing by zero.
float TopDownCamera::PixelsPerUnit(const float heightPx) const {
    return orthographicSize > 0 ? heightPx / (2.0f * orthographicSize) : 1.0f;
}

// Screen y grows downward, hence the minus on z. With the camera at 0,0, size 5 and a 1280x720
// screen, world (1, 2) lands on (712, 216).
PointF TopDownCamera::WorldToScreen(const float wx, const float wz, const PixelSize screen) const {
    const float ppu = PixelsPerUnit(static_cast<float>(screen.h));
    return {static_cast<float>(screen.w) * 0.5f + (wx - x) * ppu, static_cast<float>(screen.h) * 0.5f - (wz - z) * ppu};
}

// Exact inverse of WorldToScreen; the screen height must be above zero, since the scale is a
// divisor here.
PointF TopDownCamera::ScreenToWorld(const PointF pixel, const PixelSize screen) const {
    const float ppu = PixelsPerUnit(static_cast<float>(screen.h));
    return {x + (pixel.x - static_cast<float>(screen.w) * 0.5f) / ppu, z - (pixel.y - static_cast<float>(screen.h) * 0.5f) / ppu};
}

void SceneDrawList::Clear() {
    _sprites.clear();
    _particles.clear();
    _labels.clear();
}

void SceneDrawList::Draw(Painter& painter, const TopDownCamera& camera) {
    const PixelSize screen = painter.Size();
    const float ppu = camera.PixelsPerUnit(static_cast<float>(screen.h));

    // Indices are sorted rather than the sprites, so _sprites keeps its order of adding and no
    // strings or pointers are moved.
    _order.resize(_sprites.size());
    for (std::size_t i = 0; i < _order.size(); ++i) _order[i] = i;
    std::stable_sort(_order.begin(), _order.end(), [this](const std::size_t a, const std::size_t b) {
        const SceneSprite& l = _sprites[a];
        const SceneSprite& r = _sprites[b];
        if (l.sortingLayer != r.sortingLayer) return l.sortingLayer < r.sortingLayer;
        if (l.sortingOrder != r.sortingOrder) return l.sortingOrder < r.sortingOrder;
        return l.y < r.y;
    });

    // Tests the square around the point; one that just touches the screen edge still counts as
    // visible.
    const auto visible = [&](const PointF p, const float radius) {
        return p.x + radius >= 0 && p.y + radius >= 0 && p.x - radius <= static_cast<float>(screen.w) &&
               p.y - radius <= static_cast<float>(screen.h);
    };
    for (const std::size_t i : _order) {
        const SceneSprite& s = _sprites[i];
        const PointF at = camera.WorldToScreen(s.x, s.z, screen);
        const PointF size{s.width * ppu, s.height * ppu};  // negative: mirrored
        // The pivot may sit anywhere in the sprite, so allow its whole diagonal around the point.
        if (!visible(at, std::fabs(size.x) + std::fabs(size.y))) continue;
        // When the in-memory picture cannot be drawn, control falls through to the named sprite
        // below.
        if (s.texture && painter.DrawSprite(Picture{s.texture, s.source, s.pivot}, at, size, s.yawDegrees, s.tint)) continue;
        painter.DrawSprite(s.sprite, at, size, s.yawDegrees, s.tint);
    }
    for (const SceneParticle& p : _particles) {
        const PointF at = camera.WorldToScreen(p.x, p.z, screen);
        const float d = p.size * ppu;
        // Anything under half a pixel across is skipped. The full diameter serves as the radius,
        // which leaves spare margin at the edges.
        if (d < 0.5f || !visible(at, d)) continue;
        if (p.sprite.empty()) {
            painter.FillCircle(at, d * 0.5f, p.colour);
        } else {
            painter.DrawSprite(p.sprite, at, {d, d}, 0, p.colour);
        }
    }
    DrawLabels(painter, camera);
}

void SceneDrawList::DrawLabels(Painter& painter, const TopDownCamera& camera) const {
    const PixelSize screen = painter.Size();
    // The shorter side sets the scale, so a 1080x1920 portrait screen gives 1.5, the same as
    // landscape.
    const float scale = static_cast<float>(std::min(screen.w, screen.h)) / 720.0f;
    static constexpr PointF kRound[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const SceneLabel& label : _labels) {
        if (label.text.empty()) continue;
        const PointF at = camera.WorldToScreen(label.x, label.z, screen);
        TextStyle style;
        style.size = std::max(8.0f, label.size * scale);
        style.h = HAlign::Center;
        style.v = VAlign::Middle;
        // Culling uses this fixed box, not the measured text.
        const RectF box{at.x - 300.0f * scale, at.y - style.size, 600.0f * scale, 2.0f * style.size};
        if (box.x + box.w < 0 || box.y + box.h < 0 || box.x > static_cast<float>(screen.w) ||
            box.y > static_cast<float>(screen.h)) {
            continue;
        }
        style.colour = Color{0, 0, 0, static_cast<std::uint8_t>(label.colour.a * 0.6f)};
        // At scale 1 the outline offset is 1.5 rounded to 2 pixels; it never drops below one.
        const float d = std::max(1.0f, std::round(1.5f * scale));
        for (const PointF o : kRound) painter.DrawText(label.text, {box.x + o.x * d, box.y + o.y * d, box.w, box.h}, style);
        style.colour = label.colour;
        painter.DrawText(label.text, box, style);
    }
}

}  // namespace sa::render
