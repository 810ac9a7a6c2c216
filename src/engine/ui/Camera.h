#pragma once
// The scene camera: orthographic with a half-height in world units, looking along its forward. The
// first enabled camera tagged "MainCamera" is the main one render draws through.
#include "engine/ui/RichText.h"
#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the view's height, world units
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rgba backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    int depth = 0;

    // The main camera, or nullptr.
    static Camera* main();

    // Orthographic mapping between world points and screen pixels (origin bottom-left); z of a
    // screen point is its distance along the camera's forward.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    float aspect() const;
};

}  // namespace sa
