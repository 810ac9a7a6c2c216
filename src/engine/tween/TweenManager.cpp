/*
 * Owns tweens in two lists: _active is stepped by Update, and _added holds those that must wait.
 * Update steps the active tweens, drops the finished ones and only then takes in the waiting ones,
 * so a tween made by a callback gets its first step in a later update. The To and DelayedCall
 * shortcuts only build a track and hand it to Add.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Log.h"

namespace sa {

TweenManager& TweenManager::Main() {
    static TweenManager manager;
    return manager;
}

Tween& TweenManager::Add(Tween::Track track, const float duration) {
    auto tween = std::make_shared<Tween>(std::move(track), duration);
    // While Update runs, new tweens must go to _added, since growing _active would invalidate the
    // loop over it.
    auto& list = (!_updating && _insideFrame && !_insideFrame()) ? _active : _added;
    list.push_back(std::move(tween));
    return *list.back();
}

Tween& TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, const float end,
                        const float duration) {
    // The two track functions share this value: begin fills it when the delay is over, and apply
    // reads it on each step.
    auto start = std::make_shared<float>(0.0f);
    return Add({[getter = std::move(getter), start, end] {
                    *start = getter();
                    return end - *start;
                },
                [setter = std::move(setter), start, end](const float e) { setter(*start + (end - *start) * e); }},
               duration);
}

Tween& TweenManager::To(std::function<int()> getter, std::function<void(int)> setter, const int end,
                        const float duration) {
    auto start = std::make_shared<int>(0);
    return Add({[getter = std::move(getter), start, end] {
                    *start = getter();
                    return static_cast<float>(end - *start);
                },
                [setter = std::move(setter), start, end](const float e) {
                    const double value = *start + (static_cast<double>(end) - *start) * e;
                    // Going from 10 to 20, e = 0.26 gives 12.6, which is set as 13.
                    setter(static_cast<int>(std::lround(value)));
                }},
               duration);
}

Tween& TweenManager::DelayedCall(const float seconds, std::function<void()> callback) {
    // The empty track animates nothing, so only the timing remains and the duration serves as the
    // wait.
    return Add({}, seconds).SetEase(Ease::Linear).OnComplete(std::move(callback));
}

void TweenManager::Update(const float scaledDelta, const float unscaledDelta) {
    _updating = true;
    // Index loop: callbacks may add tweens (they go to _added) but never touch _active.
    for (const auto& tween : _active) {
        const double dt = tween->UsesUnscaledTime() ? unscaledDelta : scaledDelta;
        try {
            tween->Advance(dt);
        } catch (const std::exception& e) {
            log::Error("!!! Tween ERROR !!! {}", e.what());
            // Ending the tween that threw keeps it from throwing again each frame, and the loop
            // goes on with the others.
            tween->Kill();
        } catch (...) {
            log::Error("!!! Tween ERROR !!! unknown exception in a tween callback");
            tween->Kill();
        }
    }
    std::erase_if(_active, [](const auto& tween) { return !tween->IsActive(); });
    _updating = false;
    for (auto& tween : _added) {
        // A tween killed while waiting is not taken over; the clear below drops it.
        if (tween->IsActive()) _active.push_back(std::move(tween));
    }
    _added.clear();
}

void TweenManager::KillAll(const bool complete) {
    // Copies: completions may add tweens, and this may run from a callback inside Update. Tweens a
    // completion starts survive, as a caller completing a chain expects.
    const auto active = _active;
    const auto added = _added;
    for (const auto& tween : active) tween->Kill(complete);
    for (const auto& tween : added) tween->Kill(complete);
    // During Update the list is being iterated, so the removal is left to Update's own cleanup
    // after its loop.
    if (!_updating) std::erase_if(_active, [](const auto& tween) { return !tween->IsActive(); });
    std::erase_if(_added, [](const auto& tween) { return !tween->IsActive(); });
}

// Killed tweens can stay listed until the next cleanup, so the list sizes alone would count too
// many.
std::size_t TweenManager::ActiveCount() const {
    const auto live = [](const auto& tween) { return tween->IsActive(); };
    return static_cast<std::size_t>(std::count_if(_active.begin(), _active.end(), live) +
                                    std::count_if(_added.begin(), _added.end(), live));
}

}  // namespace sa
