#pragma once
// What the scene draws for an object: a sprite with a tint, a drawing order among sprites (higher on
// top), flips and a size in world units; and, for the few 3D-looking objects, a material colour.
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    int sortingOrder = 0;
    std::string sortingLayer = "Default";
    bool flipX = false;
    bool flipY = false;
    Vec2 size{1.0f, 1.0f};  // world units at scale 1
};

// A material: a named look and its main colour (the critters' red flash swaps the colour).
struct Material {
    std::string name;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    friend bool operator==(const Material&, const Material&) = default;
};

class MeshRenderer : public Component {
public:
    std::string mesh;
    Material material;
    int sortingOrder = 0;
};

}  // namespace sa
