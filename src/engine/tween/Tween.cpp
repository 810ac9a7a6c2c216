/*
 * Runs the life of one tween. Each Advance first uses up the delay, begins the track once, then
 * adds to the elapsed time and either applies the current loop's eased fraction or finishes.
 * Completion and killing both come together in End, which marks the tween dead and fires the kill
 * callback at most once. Callbacks may kill the tween while it is being stepped, so Advance looks
 * at _killed again after calling out.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace sa {
namespace {

// Frame deltas summed in floating point land a hair short of round durations; within this the
// tween counts as done, so 0.75 s at 60 fps ends on frame 45, not 46.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

Tween::Tween(Track track, const float duration) : _track(std::move(track)), _duration(std::max(0.0f, duration)) {}

Tween& Tween::SetEase(const Ease ease, const float overshoot) {
    _ease = ease;
    _overshoot = overshoot;
    return *this;
}
Tween& Tween::SetDelay(const float seconds) {
    _delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetLoops(const int loops, const LoopType type) {
    // Zero loops would count as finished on the first step, so it becomes one play.
    _loops = loops == 0 ? 1 : loops;
    _loopType = type;
    return *this;
}
Tween& Tween::SetSpeedBased(const bool speedBased) {
    _speedBased = speedBased;
    return *this;
}
Tween& Tween::SetUnscaledTime(const bool unscaled) {
    _unscaled = unscaled;
    return *this;
}
Tween& Tween::SetLink(std::function<bool()> alive) {
    _alive = std::move(alive);
    return *this;
}
Tween& Tween::OnStart(Callback callback) {
    _onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(Callback callback) {
    _onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(Callback callback) {
    _onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(Callback callback) {
    _onKill = std::move(callback);
    return *this;
}

void Tween::Kill(const bool complete) {
    if (_killed) return;
    // While completion is already running, a nested Kill(true) goes straight to End instead of
    // finishing a second time.
    if (complete && !_completing) {
        if (_alive && !_alive()) {
            End();
            return;
        }
        // The track must read its start value before the jump to the end is applied.
        if (!_started) Begin();
        Finish();
        return;
    }
    End();
}

bool Tween::Advance(double dt) {
    if (_killed) return true;
    if (_alive && !_alive()) {
        // The target is gone: nothing may touch it, not even a callback that might.
        _onUpdate = nullptr;
        _onComplete = nullptr;
        _onKill = nullptr;
        End();
        return true;
    }
    if (_paused) return false;
    if (_delayElapsed < _delay) {
        _delayElapsed += dt;
        if (_delayElapsed < _delay - kTimeEpsilon) return false;
        // Time beyond the delay is passed on to the animation: a 0.5 s delay with 0.4 s used and a
        // 0.2 s step leaves 0.1 s to play.
        dt = std::max(0.0, _delayElapsed - _delay);
        _delayElapsed = _delay;
    }
    if (!_started) {
        Begin();
        if (_killed) return true;
    }
    _elapsed += dt;

    const bool endless = _loops < 0;
    const double duration = _duration;
    // Finishing here also avoids a division by zero below, and it ends even an endless tween.
    if (duration <= 0.0) {
        Finish();
        return true;
    }
    // With a duration of 0.5 and 1.2 s elapsed, this is loop 2, with 0.2 s played and a fraction
    // of 0.4.
    int loop = static_cast<int>(std::floor((_elapsed + kTimeEpsilon) / duration));
    if (!endless && loop >= _loops) {
        Finish();
        return true;
    }
    _completedLoops = loop;
    // The epsilon can start a loop slightly early, which would make this difference negative.
    const double loopTime = std::max(0.0, _elapsed - loop * duration);
    ApplyAt(loopTime / duration, loop);
    if (_onUpdate && !_killed) _onUpdate();
    return _killed;
}

void Tween::Begin() {
    _started = true;
    const float change = _track.begin ? _track.begin() : 0.0f;
    if (_speedBased) {
        const float speed = _duration;
        // From here on _duration holds seconds: a change of -10 at speed 5 takes 2 s.
        _duration = speed > 0.0f ? std::abs(change) / speed : 0.0f;
    }
    if (_onStart) _onStart();
}

void Tween::ApplyAt(const double fraction, const int loop) {
    double t = std::clamp(fraction, 0.0, 1.0);
    // Time is reversed before easing, so odd loops retrace the same curve backwards.
    if (_loopType == LoopType::Yoyo && loop % 2 == 1) t = 1.0 - t;
    if (_track.apply) _track.apply(EaseValue(_ease, static_cast<float>(t), _overshoot));
}

void Tween::Finish() {
    // Guards against a completion that kills or completes this same tween again.
    _completing = true;
    // The last loop's parity decides the resting value: a yoyo of two loops ends on loop 1, back
    // at the start. An endless tween is completed as loop 0, at its end value.
    const int lastLoop = _loops < 0 ? 0 : _loops - 1;
    ApplyAt(1.0, lastLoop);
    _completedLoops = std::max(_loops, 1);
    if (_onUpdate) _onUpdate();
    if (_onComplete) _onComplete();
    End();
}

void Tween::End() {
    if (_killed) return;
    // Set before the callback runs, so a Kill from inside it returns at once.
    _killed = true;
    Callback onKill = std::move(_onKill);
    _onKill = nullptr;
    if (onKill) onKill();
}

TweenHandle Tween::Handle() { return TweenHandle(weak_from_this()); }

bool TweenHandle::IsActive() const {
    const auto tween = _tween.lock();
    return tween && tween->IsActive();
}

// The returned pointer does not keep the tween alive, so use it right away rather than storing it.
Tween* TweenHandle::Get() const {
    const auto tween = _tween.lock();
    return tween && tween->IsActive() ? tween.get() : nullptr;
}

void TweenHandle::Kill(const bool complete) const {
    // The locked pointer keeps the tween alive while its callbacks run.
    if (const auto tween = _tween.lock()) tween->Kill(complete);
}

}  // namespace sa
