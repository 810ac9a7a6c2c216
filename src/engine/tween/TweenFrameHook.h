#pragma once
// Steps the main tween manager once per frame at the engine's tween point (after the late hooks).
namespace sa {

class TweenFrameHook {
public:
    // Hooks the main manager into the frame loop (again after an engine reset); kills leftovers.
    static void Install();
};

}  // namespace sa
