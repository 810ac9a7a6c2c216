#pragma once
// What the top-down arena camera sees, as a flat list: every visible sprite and particle with its
// world place, size, turn, tint and drawing order, and the camera that maps the floor to the screen.
// Filled from the scene each frame, then drawn in order.
#include <memory>
#include <string>
#include <vector>

#include "render/Geometry.h"

namespace sa {
class Texture2D;
}

namespace sa::render {

class Painter;

// An orthographic camera above the x-z floor: world +x to the screen's right, world +z up the screen.
struct TopDownCamera {
    float x = 0;
    float y = 10;  // height; sprites lower down are farther away
    float z = 0;
    float orthographicSize = 5;  // half the visible height in world units

    // Device pixels per world unit on a screen `heightPx` tall.
    float PixelsPerUnit(float heightPx) const;
    PointF WorldToScreen(float wx, float wz, PixelSize screen) const;
    // The floor point under a screen pixel (pointer steering uses it).
    PointF ScreenToWorld(PointF pixel, PixelSize screen) const;
};

struct SceneSprite {
    std::string sprite;       // atlas name; missing names draw as flat discs
    // A picture held in memory, drawn instead of the name when it can be: its cut in pixels from the
    // top-left (empty: all of it) and its pivot as a fraction of the cut (y from the top).
    std::shared_ptr<const Texture2D> texture;
    RectF source{};
    PointF pivot{0.5f, 0.5f};
    float x = 0, y = 0, z = 0;  // world position of the sprite's pivot
    float width = 1, height = 1;  // world units along the sprite's own right and forward; negative mirrors
    float yawDegrees = 0;     // turn about the vertical axis; positive turns forward (+z) towards +x
    Color tint{255, 255, 255, 255};
    int sortingLayer = 0;
    int sortingOrder = 0;     // within a layer, lower draws first (under higher)
};

struct SceneParticle {
    float x = 0, y = 0, z = 0;
    float size = 0.1f;        // world units across
    Color colour{255, 255, 255, 255};
    std::string sprite;       // empty: a soft disc
};

// A label standing in the world (a name over a snake): plain text centred on its floor point.
struct SceneLabel {
    std::string text;
    float x = 0, z = 0;
    float size = 24;  // pixel height on a 720-pixel-high screen
    Color colour{255, 255, 255, 255};
};

class SceneDrawList {
public:
    void Clear();
    void Add(SceneSprite sprite) { _sprites.push_back(std::move(sprite)); }
    void Add(const SceneParticle& particle) { _particles.push_back(particle); }
    void Add(SceneLabel label) { _labels.push_back(std::move(label)); }
    std::vector<SceneSprite>& Sprites() { return _sprites; }
    std::size_t Size() const { return _sprites.size() + _particles.size(); }

    // Draws everything under `camera`: sprites by layer, then order, then farthest first (lower y),
    // then in the order they were added; particles over the sprites, labels over both (outlined, so
    // they read on every ground). Off-screen items are skipped.
    void Draw(Painter& painter, const TopDownCamera& camera);

private:
    void DrawLabels(Painter& painter, const TopDownCamera& camera) const;

    std::vector<SceneSprite> _sprites;
    std::vector<SceneParticle> _particles;
    std::vector<SceneLabel> _labels;
    std::vector<std::size_t> _order;
};

}  // namespace sa::render
