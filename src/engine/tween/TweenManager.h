#pragma once
// Owns every running tween and steps them once per frame from the engine's tween phase. A tween made
// during a frame gets its first step in the next frame's phase, so its clock starts at the frame that
// made it, wherever in the frame that was.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace sa {

class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The game's manager, stepped by the engine; the shortcuts add to it.
    static TweenManager& Main();

    // A new tween over `track`; the reference stays valid while the tween is active.
    Tween& Add(Tween::Track track, float duration);
    // A float from getter() to `end` through setter.
    Tween& To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    // An integer from getter() to `end`, each step rounded to the nearest integer.
    Tween& To(std::function<int()> getter, std::function<void(int)> setter, int end, float duration);
    // Calls `callback` once `seconds` have passed.
    Tween& DelayedCall(float seconds, std::function<void()> callback);

    // One frame: scaled (game) and unscaled (real) seconds since the last one.
    void Update(float scaledDelta, float unscaledDelta);
    // Kills every tween, without completion unless `complete`.
    void KillAll(bool complete = false);
    std::size_t ActiveCount() const;

    // Tells the manager whether a frame is running. A tween made between frames (by the driver, a
    // test) is stepped in the next frame; one made inside a frame waits for the frame after, because
    // that frame's time had already passed when it was made. Without a probe every new tween waits.
    void SetFrameProbe(std::function<bool()> insideFrame) { _insideFrame = std::move(insideFrame); }

private:
    std::function<bool()> _insideFrame;
    std::vector<std::shared_ptr<Tween>> _active;
    std::vector<std::shared_ptr<Tween>> _added;
    bool _updating = false;
};

}  // namespace sa
