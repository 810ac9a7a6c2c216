#pragma once
// Reads the live scene for the arena camera: every shown SpriteRenderer (world place, yaw, scale,
// tint, sorting), the animators' visible effect on their sprites, and the live particles, under the
// main camera. The engine's objects stay the truth; this only looks.
#include <string>
#include <string_view>

#include "render/SceneDrawList.h"

namespace sa::render {

// How an animator state shows on the sprites of its object and below: a pulse of the size, and a tint.
struct AnimatorLook {
    float pulse = 0.0f;          // size grows by up to this fraction, once per state cycle
    Color tint{255, 255, 255, 255};
};

class SceneCollector {
public:
    // Fills `list` from the active scene and the objects kept across loads. False (and the list left
    // empty) when there is no main camera.
    bool Collect(SceneDrawList& list, TopDownCamera& camera, Color& background) const;

    // What an animator state looks like, by state name or by a bool parameter that is true
    // ("param:morti"). Content registers its looks; unknown states look like nothing.
    static void SetLook(std::string key, AnimatorLook look);
    static void ClearLooks();
    // Sorting layers by name, bottom first; "Default" is 0 unless listed, unknown names sort as 0.
    static void SetSortingLayers(std::initializer_list<std::string_view> bottomFirst);
};

// The engine's straight float colour as bytes.
Color ToColor(float r, float g, float b, float a);

}  // namespace sa::render
